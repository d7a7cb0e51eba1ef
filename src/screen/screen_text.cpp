// Conversions between the system's UTF-8 names and the screen's code page 437.
#include "screen/screen_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace rastron {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The character that starts at utf8[at], and its length in bytes; kInvalid and
// 1 for a byte that does not start a well-formed character.
char32_t DecodeUtf8(std::string_view utf8, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(utf8[at + k]); };
  const std::uint8_t lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (count == 0 || lead > 0xF4 || at + count > utf8.size()) return kInvalid;
  char32_t c = lead & (0x7F >> count);
  for (std::size_t k = 1; k < count; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
  length = count;
  return c;
}

// The code page 437 code that shows c: control characters show as the symbols
// that share their codes.
char GlyphOf(char32_t c) {
  if (c == kInvalid || c == 0) return kUnknownGlyph;
  if (c < 0x80) return static_cast<char>(c);
  int code = pc::Cp437FromUnicode(c);
  return code < 0 ? kUnknownGlyph : static_cast<char>(code);
}

// Converts as much as fits; done tells whether the whole text did.
std::size_t Convert(std::string_view utf8, std::span<char> cells, bool& done) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < utf8.size() && used < cells.size()) {
    std::size_t length = 1;
    cells[used++] = GlyphOf(DecodeUtf8(utf8, at, length));
    at += length;
  }
  done = at >= utf8.size();
  return used;
}

}  // namespace

std::size_t ScreenTextOf(std::string_view utf8, std::span<char> cells) {
  bool done = false;
  return Convert(utf8, cells, done);
}

std::size_t ShortenedScreenTextOf(std::string_view utf8, std::span<char> cells) {
  bool done = false;
  std::size_t used = Convert(utf8, cells, done);
  if (!done && used > 0) cells[used - 1] = kShortenedMark;
  return used;
}

std::size_t Utf8Of(std::string_view cp437, std::span<char> out) {
  std::size_t used = 0;
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    const char32_t unicode = code < 0x80 ? code : pc::kCp437ToUnicode[code];
    // One character's UTF-8 form is short enough to stay inside the string.
    std::string utf8;
    pc::AppendUtf8(utf8, unicode);
    if (used + utf8.size() > out.size()) break;
    std::copy(utf8.begin(), utf8.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
    used += utf8.size();
  }
  return used;
}

}  // namespace rastron
