// The one renderer that turns the emulated display into pixels, and PNG
// snapshots of what it draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"

namespace rastron::pc {

// An RGB picture of the display, 0x00RRGGBB per pixel, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::array<std::uint32_t, kEgaWidth * kEgaMaxHeight> pixels{};
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The text mode's cells are 8 by 16 pixels: 640 by 400 in all.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// Loads the 8x16 code page 437 glyphs from the system's console fonts; false
// when none could be found (text then renders without glyphs).
bool LoadConsoleFont();
// The 16 rows of one glyph, bit 7 the leftmost pixel.
const std::array<std::uint8_t, kGlyphHeight>& Glyph(std::uint8_t code);

// The 16 text colours as the VGA shows them.
std::uint32_t TextColourRgb(int colour);
// What an EGA colour code shows.
std::uint32_t EgaCodeRgb(std::uint8_t code);

// Draws the display; cursor_on says whether the blinking cursor is in its
// lit phase.
void RenderDisplay(const Display& display, Image& image, bool cursor_on = true);

// Puts image's pixels into rgb as red, green, blue bytes, row by row.
void PackRgb(const Image& image, std::span<std::uint8_t> rgb);
// The PNG of width by height pixels of rgb (red, green, blue bytes, row by
// row) made into out: its size, 0 when it does not fit.
std::size_t RgbPngInMemory(std::span<const std::uint8_t> rgb, int width, int height, std::span<std::uint8_t> out);
// Writes image as a PNG file named in the directory in, as every file is
// written; false, with the reason kept for FileFailureReason, when it cannot
// be, and the program goes on.
bool SavePng(const Image& image, std::string_view name, const Directory& in = {});
// The same for the width by height pixels of rgb, of any size.
bool SaveRgbPng(std::span<const std::uint8_t> rgb, int width, int height, std::string_view name,
                const Directory& in = {});
// The same for a path, made in the directory it names (from the directory
// the program was started in, for a relative one).
bool WriteRgbPng(std::span<const std::uint8_t> rgb, int width, int height, std::string_view path);

}  // namespace rastron::pc
