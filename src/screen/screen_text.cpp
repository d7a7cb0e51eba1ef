// Conversions between the system's UTF-8 names and the screen's code page 437.
#include "screen/screen_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace rastron {
namespace {

// The code page 437 code that shows c: control characters show as the symbols
// that share their codes.
char GlyphOf(char32_t c) {
  if (c == pc::kNotUtf8 || c == 0) return kUnknownGlyph;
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
    cells[used++] = GlyphOf(pc::DecodeUtf8(utf8, at, length));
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
