// The choice of a terminal's picture protocol, the 4:3 picture area, and the
// encoding of a picture: kitty graphics with zlib, iTerm2 images as PNG,
// or libchafa's sixels and colour symbols.
#include "platform/frontends/terminal/terminal_picture.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/frontends/terminal/terminal_colours.h"
#include "platform/frontends/terminal/terminal_tmux.h"

namespace rastron::pc {
namespace {

// Base64 text per kitty graphics chunk.
constexpr std::size_t kKittyChunk = 4096;
// libchafa works on one thread: its pool of one thread per core costs half
// as much processor time again as the frame itself, for a frame that takes
// a few tens of milliseconds.
constexpr int kChafaThreads = 1;
// How hard libchafa looks for the best symbol of each cell (0 to 1; its own
// default is 0.5). A tenth draws a picture as good to the eye for half the
// processor time.
constexpr float kChafaWorkFactor = 0.1f;
// The most pixels a picture of the display has.
constexpr std::size_t kMaxPixels = static_cast<std::size_t>(kEgaWidth) * kEgaMaxHeight;

// The picture as packed RGB bytes, the form zlib and libchafa take.
std::array<std::uint8_t, kMaxPixels * 3> RgbPixels{};
// libchafa's cell, in its own pixels.
constexpr int kChafaCellPixels = 8;
// The most pixels a symbol picture is handed to libchafa with at libchafa's
// own size: a terminal of 400 by 120 cells.
constexpr std::size_t kMaxScaledPixels = 400 * 120 * kChafaCellPixels * kChafaCellPixels;
// The picture at that size, packed RGBA, the form libchafa works in (it
// takes RGB at a sixth more processor time, spent turning it into RGBA).
std::array<std::uint8_t, kMaxScaledPixels * 4> ScaledRgba{};
// The picture at its own size, packed RGBA, for libchafa to scale.
std::array<std::uint8_t, kMaxPixels * 4> RgbaPixels{};
// The compressed picture for kitty, and its base64 text.
std::array<std::uint8_t, kMaxPixels * 3 + 1024> Compressed{};
std::array<char, (kMaxPixels * 3 + 1024) * 4 / 3 + 16> Base64Text{};

// A libchafa canvas kept while the picture's kind and area stay the same.
struct ChafaCanvasCache {
  ChafaCanvas* canvas = nullptr;
  GraphicsKind kind = GraphicsKind::Kitty;
  PictureArea area;
};
ChafaCanvasCache Canvas;
// The kitty commands of one picture, before they are wrapped for tmux.
std::string KittyCommands;

// The base64 text of bytes, in Base64Text.
std::string_view Base64Of(const std::uint8_t* bytes, std::size_t length) {
  gint state = 0;
  gint save = 0;
  gsize n = g_base64_encode_step(bytes, length, FALSE, Base64Text.data(), &state, &save);
  n += g_base64_encode_close(FALSE, Base64Text.data() + n, &state, &save);
  return {Base64Text.data(), n};
}

// Appends a kitty graphics command of keys with the first size bytes of
// RgbPixels as its data: zlib-compressed, in base64 chunks.
void AppendKittyCommand(std::string_view keys, std::size_t size, std::string& out) {
  uLongf packed = Compressed.size();
  compress2(Compressed.data(), &packed, RgbPixels.data(), static_cast<uLong>(size), Z_BEST_SPEED);
  const std::size_t length = Base64Of(Compressed.data(), packed).size();
  for (std::size_t at = 0; at < length; at += kKittyChunk) {
    std::size_t n = std::min(kKittyChunk, length - at);
    bool last = at + n >= length;
    // The first chunk carries the command's keys, every chunk says whether more follow.
    out += "\x1b_G";
    out += at == 0 ? keys : "q=2";
    out += last ? ",m=0;" : ",m=1;";
    out.append(Base64Text.data() + at, n);
    // The string terminator ends the chunk.
    out += "\x1b\\";
  }
}

// Kitty graphics: the picture at its own size; the terminal scales it to
// the area. Image id 1 is replaced each time, the cursor does not move
// (C=1) and the terminal answers nothing (q=2).
void EncodeKitty(const Image& image, const PictureArea& area, std::string& out) {
  std::array<char, 160> keys{};
  std::snprintf(keys.data(), keys.size(), "a=T,f=24,o=z,s=%d,v=%d,c=%d,r=%d,i=1,C=1,q=2", image.width, image.height,
                area.columns, area.rows);
  PackRgb(image, RgbPixels);
  AppendKittyCommand(keys.data(), static_cast<std::size_t>(image.width * image.height * 3), out);
}

// iTerm2 images: the picture at its own size as a PNG file, which the
// terminal stretches over the area's cells.
void EncodeIterm2(const Image& image, const PictureArea& area, std::string& out) {
  PackRgb(image, RgbPixels);
  const std::size_t size = RgbPngInMemory(RgbPixels, image.width, image.height, Compressed);
  if (size == 0) return;
  std::array<char, 160> head{};
  std::snprintf(head.data(), head.size(),
                "\x1b]1337;File=inline=1;width=%d;height=%d;preserveAspectRatio=0;size=%zu:", area.columns, area.rows,
                static_cast<std::size_t>(size));
  out += head.data();
  out += Base64Of(Compressed.data(), size);
  // BEL ends the operating system command.
  out += "\a";
}

ChafaCanvasMode CanvasModeFor(GraphicsKind kind) {
  switch (kind) {
    // The cube and the greys, whose colours are the same in every terminal.
    case GraphicsKind::Symbols256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case GraphicsKind::Symbols16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case GraphicsKind::Symbols8: return CHAFA_CANVAS_MODE_INDEXED_8;
    default: return CHAFA_CANVAS_MODE_TRUECOLOR;
  }
}

ChafaPixelMode PixelModeFor(GraphicsKind kind) {
  switch (kind) {
    case GraphicsKind::Sixel: return CHAFA_PIXEL_MODE_SIXELS;
    default: return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

ChafaCanvas* CanvasFor(GraphicsKind kind, const PictureArea& area) {
  if (Canvas.canvas == nullptr || Canvas.kind != kind || !(Canvas.area == area)) {
    if (Canvas.canvas != nullptr) chafa_canvas_unref(Canvas.canvas);
    chafa_set_n_threads(kChafaThreads);
    ChafaCanvasConfig* config = NewCanvasConfig(kind, area);
    Canvas = ChafaCanvasCache{chafa_canvas_new(config), kind, area};
    chafa_canvas_config_unref(config);
  }
  return Canvas.canvas;
}

void AppendCursorTo(ChafaTermInfo* term_info, int column, int row, std::string& out) {
  std::array<char, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
  char* end =
      chafa_term_info_emit_cursor_to_pos(term_info, seq.data(), static_cast<guint>(column), static_cast<guint>(row));
  out.append(seq.data(), static_cast<std::size_t>(end - seq.data()));
}

// The colour a symbol picture of kind gives libchafa for rgb: on a terminal
// of 256 colours, the nearest of the palette's cube and greys, which every
// such terminal shows the same.
std::uint32_t IndexedColour(GraphicsKind kind, std::uint32_t rgb) {
  return kind == GraphicsKind::Symbols256 ? CubeColourRgb(NearestCubeColour(rgb)) : rgb;
}

// Writes rgb (0xRRGGBB) as opaque RGBA bytes at out; the next place.
std::uint8_t* PutRgba(std::uint8_t* out, std::uint32_t rgb) {
  out[0] = static_cast<std::uint8_t>(rgb >> 16);
  out[1] = static_cast<std::uint8_t>(rgb >> 8);
  out[2] = static_cast<std::uint8_t>(rgb);
  out[3] = 0xFF;
  return out + 4;
}

// The picture at libchafa's own size for the area (8 by 8 pixels a cell),
// each pixel the nearest one's (no mixing of neighbours), in ScaledRgba; false
// where the area is too large for it. libchafa then only picks each cell's
// symbol and two colours among colours the picture has.
bool PackScaled(const Image& image, GraphicsKind kind, const PictureArea& area, int& width, int& height) {
  width = area.columns * kChafaCellPixels;
  height = area.rows * kChafaCellPixels;
  if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > ScaledRgba.size()) return false;
  std::uint32_t last = image.pixels[0];
  std::uint32_t shown = IndexedColour(kind, last);
  auto* out = ScaledRgba.data();
  for (int y = 0; y < height; ++y) {
    const int source_y = (2 * y + 1) * image.height / (2 * height);
    for (int x = 0; x < width; ++x) {
      const int source_x = (2 * x + 1) * image.width / (2 * width);
      std::uint32_t rgb = image.pixels[static_cast<std::size_t>(source_y * image.width + source_x)];
      if (rgb != last) {
        last = rgb;
        shown = IndexedColour(kind, rgb);
      }
      out = PutRgba(out, shown);
    }
  }
  return true;
}

// The picture at its own size in RgbaPixels.
void PackRgba(const Image& image) {
  auto* out = RgbaPixels.data();
  for (int i = 0; i < image.width * image.height; ++i) out = PutRgba(out, image.pixels[static_cast<std::size_t>(i)]);
}

// Hands libchafa the picture: a symbol picture of a few colours at its own
// size and colours, any other at the display's size for libchafa to scale.
void DrawIntoCanvas(ChafaCanvas* canvas, const Image& image, GraphicsKind kind, const PictureArea& area) {
  int width = 0;
  int height = 0;
  if (IsSymbols(kind) && kind != GraphicsKind::SymbolsTruecolor && PackScaled(image, kind, area, width, height)) {
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, ScaledRgba.data(), width, height, width * 4);
    return;
  }
  PackRgba(image);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, RgbaPixels.data(), image.width, image.height,
                               image.width * 4);
}

// libchafa draws the picture; symbol rows are each placed at the area's
// left edge, a pixel picture starts at its top-left corner.
void EncodeWithChafa(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                     std::string& out) {
  ChafaCanvas* canvas = DrawnCanvas(image, kind, area);
  GString* printed = chafa_canvas_print(canvas, term_info);
  std::string_view text(printed->str, printed->len);
  if (!IsSymbols(kind)) {
    AppendCursorTo(term_info, area.column, area.row, out);
    out += text;
  } else {
    int row = area.row;
    while (!text.empty()) {
      std::size_t end = std::min(text.find('\n'), text.size());
      AppendCursorTo(term_info, area.column, row++, out);
      out += text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
    }
  }
  g_string_free(printed, TRUE);
  // Back to plain attributes after the picture's colours.
  out += "\x1b[0m";
}

}  // namespace

ChafaCanvasConfig* NewCanvasConfig(GraphicsKind kind, const PictureArea& area) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, area.columns, area.rows);
  chafa_canvas_config_set_cell_geometry(config, area.cell_width, area.cell_height);
  chafa_canvas_config_set_pixel_mode(config, PixelModeFor(kind));
  chafa_canvas_config_set_canvas_mode(config, CanvasModeFor(kind));
  chafa_canvas_config_set_work_factor(config, kChafaWorkFactor);
  if (IsSymbols(kind)) {
    // Block elements: half, quarter and eighth blocks, found in every font.
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols,
                                 static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
  }
  if (IsSymbols(kind) && kind != GraphicsKind::SymbolsTruecolor) {
    // A cell's two colours are each the median of its pixels', one of the
    // picture's own colours wherever the cell covers two, not a mixture that
    // the palette shows as a third.
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  }
  return config;
}

ChafaCanvas* DrawnCanvas(const Image& image, GraphicsKind kind, const PictureArea& area) {
  ChafaCanvas* canvas = CanvasFor(kind, area);
  DrawIntoCanvas(canvas, image, kind, area);
  return canvas;
}

GraphicsKind ChooseGraphics(const GraphicsFacts& facts) {
  GraphicsKind symbols = facts.direct_colour    ? GraphicsKind::SymbolsTruecolor
                         : facts.colours >= 256 ? GraphicsKind::Symbols256
                         : facts.colours >= 16  ? GraphicsKind::Symbols16
                                                : GraphicsKind::Symbols8;
  if (facts.requested == "kitty") return GraphicsKind::Kitty;
  if (facts.requested == "sixel") return GraphicsKind::Sixel;
  if (facts.requested == "iterm2") return GraphicsKind::Iterm2;
  if (facts.requested == "symbols") return symbols;
  if (facts.in_tmux) return facts.tmux_passthrough && facts.client_kitty ? GraphicsKind::Kitty : symbols;
  if (facts.kitty) return GraphicsKind::Kitty;
  if (facts.sixel) return GraphicsKind::Sixel;
  if (facts.iterm2) return GraphicsKind::Iterm2;
  return symbols;
}

PictureArea FitPicture(int columns, int rows, int cell_width, int cell_height) {
  PictureArea area{0, 0, columns, rows, std::max(cell_width, 1), std::max(cell_height, 1)};
  // Compare the terminal's shape with 4:3 in pixels.
  long wide = static_cast<long>(columns) * area.cell_width * kMonitorShapeHeight;
  long high = static_cast<long>(rows) * area.cell_height * kMonitorShapeWidth;
  if (wide > high) {
    area.columns = static_cast<int>(
        (static_cast<long>(rows) * area.cell_height * kMonitorShapeWidth + area.cell_width * kMonitorShapeHeight / 2) /
        (area.cell_width * kMonitorShapeHeight));
  } else {
    area.rows = static_cast<int>((static_cast<long>(columns) * area.cell_width * kMonitorShapeHeight +
                                  area.cell_height * kMonitorShapeWidth / 2) /
                                 (area.cell_height * kMonitorShapeWidth));
  }
  area.columns = std::clamp(area.columns, 1, std::max(columns, 1));
  area.rows = std::clamp(area.rows, 1, std::max(rows, 1));
  area.column = (columns - area.columns) / 2;
  area.row = (rows - area.rows) / 2;
  return area;
}

void EncodePicture(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                   std::string& out) {
  if (kind == GraphicsKind::Kitty) {
    AppendCursorTo(term_info, area.column, area.row, out);
    EncodeKitty(image, area, out);
  } else if (kind == GraphicsKind::Iterm2) {
    AppendCursorTo(term_info, area.column, area.row, out);
    EncodeIterm2(image, area, out);
  } else {
    EncodeWithChafa(image, kind, area, term_info, out);
  }
}

void PassThroughTmux(std::string_view commands, std::string& out) {
  // Each command ends with the string terminator; tmux takes one at a time.
  while (!commands.empty()) {
    std::size_t end = commands.find("\x1b\\");
    std::size_t length = end == std::string_view::npos ? commands.size() : end + 2;
    AppendPassedThrough(out, commands.substr(0, length));
    commands.remove_prefix(length);
  }
}

void EncodeKittyThroughTmux(const Image& image, const PictureArea& area, int pane_left, int pane_top,
                            std::string& out) {
  KittyCommands.clear();
  EncodeKitty(image, area, KittyCommands);
  // The client's cursor is saved and put on the area's first cell there
  // before the picture, and put back after it.
  std::array<char, 48> move{};
  std::snprintf(move.data(), move.size(),
                "\x1b"
                "7\x1b[%d;%dH",
                pane_top + area.row + 1, pane_left + area.column + 1);
  AppendPassedThrough(out, move.data());
  PassThroughTmux(KittyCommands, out);
  AppendPassedThrough(out,
                      "\x1b"
                      "8");
}

void EncodeKittyChange(const Image& image, int x, int y, int width, int height, std::string& out) {
  std::array<char, 160> keys{};
  std::snprintf(keys.data(), keys.size(), "a=f,r=1,X=1,f=24,o=z,x=%d,y=%d,s=%d,v=%d,i=1,q=2", x, y, width, height);
  std::uint8_t* to = RgbPixels.data();
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      std::uint32_t pixel = image.At(column, row);
      *to++ = static_cast<std::uint8_t>(pixel >> 16);
      *to++ = static_cast<std::uint8_t>(pixel >> 8);
      *to++ = static_cast<std::uint8_t>(pixel);
    }
  }
  AppendKittyCommand(keys.data(), static_cast<std::size_t>(to - RgbPixels.data()), out);
}

void AppendKittyDelete(std::string& out) {
  // Deletes every image placement of this program's, quietly.
  out += "\x1b_Ga=d,d=A,q=2\x1b\\";
}

}  // namespace rastron::pc
