// The renderer of the emulated display, the console font it draws text with,
// and PNG snapshots.
#include "platform/render.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace rastron::pc {
namespace {

// The glyphs of the 256 code page 437 codes.
std::array<std::array<std::uint8_t, kGlyphHeight>, 256> Glyphs{};
// Whether the console fonts were read: the first text screen drawn reads
// them, so that a run that draws none (headless, the terminal) never does.
bool FontRead = false;

// Console fonts tried in turn for each character: the first that has the
// character gives its glyph. The first has true double-line box characters,
// where the others draw single lines for them.
constexpr std::array<const char*, 4> kFontFiles{
    "/usr/share/consolefonts/FullGreek-VGA16.psf.gz",
    "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
    "/usr/share/consolefonts/Uni3-TerminusBoldVGA16.psf.gz",
};

// Other characters that the fonts may carry for a code page 437 symbol.
char32_t Alternative(char32_t c) {
  switch (c) {
    case 0x25BA: return 0x25B6;
    case 0x25C4: return 0x25C0;
    case 0x00A0: return 0x0020;
    default: return 0;
  }
}

// A console font as read: its glyphs (8 pixels wide, 16 rows) and which
// Unicode characters each glyph shows.
struct PsfFont {
  std::vector<std::uint8_t> glyph_bytes;
  std::vector<std::pair<char32_t, int>> characters;
};

std::vector<std::uint8_t> ReadGzip(const char* path) {
  std::vector<std::uint8_t> data;
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return data;
  std::array<std::uint8_t, 8192> chunk{};
  int n = 0;
  while ((n = gzread(file, chunk.data(), chunk.size())) > 0) data.insert(data.end(), chunk.begin(), chunk.begin() + n);
  gzclose(file);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Decodes one UTF-8 character of a PSF2 table at `at`, moving past it.
char32_t NextUtf8(const std::vector<std::uint8_t>& d, std::size_t& at) {
  std::size_t length = 1;
  char32_t c = DecodeUtf8({reinterpret_cast<const char*>(d.data()), d.size()}, at, length);
  at += length;
  return c;
}

bool ParsePsf1(const std::vector<std::uint8_t>& d, PsfFont& font) {
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || d[3] != kGlyphHeight) return false;
  int count = (d[2] & 1) ? 512 : 256;
  std::size_t table = 4 + static_cast<std::size_t>(count) * kGlyphHeight;
  if (d.size() < table || !(d[2] & 2)) return false;
  font.glyph_bytes.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
  int glyph = 0;
  for (std::size_t at = table; at + 1 < d.size() && glyph < count; at += 2) {
    unsigned u = d[at] | (d[at + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
    } else if (u != 0xFFFE) {
      font.characters.emplace_back(static_cast<char32_t>(u), glyph);
    }
  }
  return true;
}

bool ParsePsf2(const std::vector<std::uint8_t>& d, PsfFont& font) {
  if (d.size() < 32 || Le32(d, 0) != 0x864AB572) return false;
  std::uint32_t header = Le32(d, 8), flags = Le32(d, 12), count = Le32(d, 16), size = Le32(d, 20);
  if (Le32(d, 24) != kGlyphHeight || Le32(d, 28) != kGlyphWidth || size != kGlyphHeight || !(flags & 1)) return false;
  std::size_t table = header + static_cast<std::size_t>(count) * size;
  if (d.size() < table) return false;
  font.glyph_bytes.assign(d.begin() + header, d.begin() + static_cast<long>(table));
  int glyph = 0;
  for (std::size_t at = table; at < d.size() && glyph < static_cast<int>(count);) {
    if (d[at] == 0xFF) {
      ++glyph;
      ++at;
    } else if (d[at] == 0xFE) {
      ++at;
    } else {
      font.characters.emplace_back(NextUtf8(d, at), glyph);
    }
  }
  return true;
}

bool FindGlyph(const PsfFont& font, char32_t c, std::array<std::uint8_t, kGlyphHeight>& glyph) {
  for (auto [character, index] : font.characters) {
    if (character != c) continue;
    auto start = static_cast<std::size_t>(index) * kGlyphHeight;
    if (start + kGlyphHeight > font.glyph_bytes.size()) return false;
    std::copy_n(font.glyph_bytes.begin() + static_cast<long>(start), kGlyphHeight, glyph.begin());
    return true;
  }
  return false;
}

std::uint32_t Rgb6(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (static_cast<std::uint32_t>(Widen6(r)) << 16) | (Widen6(g) << 8) | Widen6(b);
}

// The scan lines the cursor covers: the BIOS takes shapes given on the
// 8-line scale of the older adapters and doubles them for 16-line cells.
std::pair<int, int> CursorLines(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  if (end <= 8) {
    start *= 2;
    end = end * 2 + 1;
  }
  return {std::min(start, kGlyphHeight - 1), std::min(end, kGlyphHeight - 1)};
}

void RenderText(const Display& display, Image& image, bool cursor_on) {
  if (!FontRead) LoadConsoleFont();
  image.width = kTextColumns * kGlyphWidth;
  image.height = kTextRows * kGlyphHeight;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = display.text[static_cast<std::size_t>(row * kTextColumns + column)];
      std::uint32_t fg = TextColourRgb(cell.attribute & 15), bg = TextColourRgb((cell.attribute >> 4) & 7);
      const auto& glyph = Glyphs[cell.code];
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint32_t* out =
            &image.pixels[static_cast<std::size_t>((row * kGlyphHeight + y) * image.width + column * kGlyphWidth)];
        for (int x = 0; x < kGlyphWidth; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
      }
    }
  }
  if (!cursor_on || !display.CursorVisible()) return;
  auto [first, last] = CursorLines(display.cursor_shape);
  const TextCell& under =
      display.text[static_cast<std::size_t>(display.cursor_row * kTextColumns + display.cursor_column)];
  std::uint32_t colour = TextColourRgb(under.attribute & 15);
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      image.pixels[static_cast<std::size_t>((display.cursor_row * kGlyphHeight + y) * image.width +
                                            display.cursor_column * kGlyphWidth + x)] = colour;
    }
  }
}

void RenderMcga(const Display& display, Image& image) {
  image.width = kMcgaWidth;
  image.height = kMcgaHeight;
  std::array<std::uint32_t, 256> colours{};
  const auto& reg = display.colour_registers;
  for (int i = 0; i < 256; ++i) colours[i] = Rgb6(reg[i * 3], reg[i * 3 + 1], reg[i * 3 + 2]);
  for (int i = 0; i < kVideoMemorySize; ++i) image.pixels[i] = colours[display.video_memory[i]];
}

void RenderEga(const Display& display, Image& image) {
  image.width = kEgaWidth;
  image.height = display.ega_height;
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = EgaCodeRgb(display.ega_palette[i]);
  for (int i = 0; i < image.width * image.height; ++i) image.pixels[i] = colours[display.ega_pixels[i] & 15];
}

}  // namespace

bool LoadConsoleFont() {
  FontRead = true;
  // The codes still without a glyph: the fonts are read in turn only while
  // some are, so a later font is read only for what the earlier ones lack.
  std::array<bool, 256> missing{};
  int left = 0;
  for (int code = 1; code < 256; ++code) {
    missing[code] = kCp437ToUnicode[code] != 0x20;
    left += missing[code] ? 1 : 0;
  }
  bool any = false;
  for (const char* path : kFontFiles) {
    if (left == 0) break;
    std::vector<std::uint8_t> data = ReadGzip(path);
    PsfFont font;
    if (!ParsePsf2(data, font) && !ParsePsf1(data, font)) continue;
    if (!any) {
      for (auto& glyph : Glyphs) glyph.fill(0);
      any = true;
    }
    for (int code = 1; code < 256; ++code) {
      if (!missing[code]) continue;
      char32_t c = kCp437ToUnicode[code];
      auto& glyph = Glyphs[code];
      if (FindGlyph(font, c, glyph) || (Alternative(c) != 0 && FindGlyph(font, Alternative(c), glyph))) {
        missing[code] = false;
        --left;
      }
    }
  }
  return any;
}

const std::array<std::uint8_t, kGlyphHeight>& Glyph(std::uint8_t code) { return Glyphs[code]; }

std::uint32_t TextColourRgb(int colour) {
  return EgaCodeRgb(kDefaultEgaPalette[static_cast<std::size_t>(colour & 15)]);
}

std::uint32_t EgaCodeRgb(std::uint8_t code) {
  return Rgb6(EgaLevel(code, EgaComponent::Red), EgaLevel(code, EgaComponent::Green),
              EgaLevel(code, EgaComponent::Blue));
}

void RenderDisplay(const Display& display, Image& image, bool cursor_on) {
  switch (display.mode) {
    case VideoMode::Text: RenderText(display, image, cursor_on); break;
    case VideoMode::Mcga256: RenderMcga(display, image); break;
    case VideoMode::Ega16: RenderEga(display, image); break;
  }
}

void PackRgb(const Image& image, std::span<std::uint8_t> rgb) {
  const auto count = static_cast<std::size_t>(image.width * image.height);
  for (std::size_t i = 0; i < count; ++i) {
    rgb[i * 3] = static_cast<std::uint8_t>(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(image.pixels[i]);
  }
}

namespace {

// libpng's description of an RGB picture of width by height pixels.
png_image RgbPngImage(int width, int height) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGB;
  return png;
}

// The red, green, blue bytes of the largest picture the renderer draws.
std::array<std::uint8_t, kEgaWidth * kEgaMaxHeight * 3> SnapshotRgb{};

}  // namespace

std::size_t RgbPngInMemory(std::span<const std::uint8_t> rgb, int width, int height, std::span<std::uint8_t> out) {
  png_image png = RgbPngImage(width, height);
  png_alloc_size_t size = out.size();
  if (png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), width * 3, nullptr) == 0) return 0;
  return size;
}

bool WriteRgbPng(std::span<const std::uint8_t> rgb, int width, int height, std::string_view path) {
  // A relative path leads from the directory the program was started in,
  // whichever is current now.
  const std::size_t slash = path.rfind('/');
  const std::string_view parent = slash == std::string_view::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Directory directory;
  if (!OpenDirectory(directory, parent, StartDirectory())) return false;
  const bool saved =
      SaveRgbPng(rgb, width, height, slash == std::string_view::npos ? path : path.substr(slash + 1), directory);
  Close(directory);
  return saved;
}

bool SaveRgbPng(std::span<const std::uint8_t> rgb, int width, int height, std::string_view name, const Directory& in) {
  // Asked first for the size it needs, libpng then encodes into a buffer of
  // that size.
  png_image png = RgbPngImage(width, height);
  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> bytes;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), width * 3, nullptr) != 0) {
    bytes.resize(size);
    png_image_free(&png);
    png = RgbPngImage(width, height);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), width * 3, nullptr) == 0) size = 0;
  }
  if (size == 0) {
    NoteFileFailure("the picture could not be encoded as a PNG");
    return false;
  }
  return WriteWholeFile(name, std::span<const std::uint8_t>(bytes).first(size), in);
}

namespace {

// The bytes of the largest picture the program writes (the plot preview,
// 1188 by 840), a filter byte before each row, and more than room for what
// the compression and the PNG chunks can add to them.
constexpr std::size_t kLargestPngData = 1188 * 840 * 3 + 840;
// The PNG file being made, encoded in memory before it is written.
std::array<std::uint8_t, kLargestPngData + kLargestPngData / 4 + 4096> PngBytes{};

// Encodes the picture into PngBytes; its size, or 0 with the reason noted.
std::size_t EncodePng(int width, int height, std::span<const std::uint8_t> rgb) {
  const bool whole =
      width > 0 && height > 0 && rgb.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  const std::size_t size = whole ? RgbPngInMemory(rgb, width, height, PngBytes) : 0;
  if (size == 0) NoteFileFailure("the picture could not be encoded as a PNG");
  return size;
}

}  // namespace

bool SavePng(const Image& image, std::string_view name, const Directory& in) {
  PackRgb(image, SnapshotRgb);
  const std::size_t size = EncodePng(image.width, image.height, SnapshotRgb);
  return size != 0 && WriteWholeFile(name, std::span(PngBytes).first(size), in);
}

bool WritePngToStandardOutput(int width, int height, std::span<const std::uint8_t> rgb) {
  const std::size_t size = EncodePng(width, height, rgb);
  if (size == 0) return false;
  std::span<const std::uint8_t> rest = std::span(PngBytes).first(size);
  while (!rest.empty()) {
    const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteFileFailure(std::strerror(n < 0 ? errno : EIO));
      return false;
    }
    rest = rest.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool WritePngFile(std::string_view name, int width, int height, std::span<const std::uint8_t> rgb,
                  const Directory& in) {
  const std::size_t size = EncodePng(width, height, rgb);
  if (size == 0) return false;
  // Made and written as every file the program writes.
  TextFile file;
  if (!CreateTextFile(file, name, in)) return false;
  WriteBytes(file, std::span(PngBytes).first(size));
  Close(file);
  return true;
}

}  // namespace rastron::pc
