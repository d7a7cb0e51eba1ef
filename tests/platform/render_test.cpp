// The renderer: text cells from the console font, the 256-colour mode through
// its colour registers, the 16-colour modes through the EGA codes.
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/machine.h"

namespace rastron::pc {
namespace {

Image TheImage;

TEST(RenderTest, EveryCodePage437GlyphBesidesTheBlanksHasPixels) {
  ASSERT_TRUE(LoadConsoleFont());
  for (int code = 1; code < 256; ++code) {
    if (code == ' ' || code == 0xFF) continue;
    int lit = 0;
    for (std::uint8_t row : Glyph(static_cast<std::uint8_t>(code))) lit += row != 0;
    EXPECT_GT(lit, 0) << "code " << code;
  }
}

TEST(RenderTest, TextCellsUseTheirAttributeColours) {
  ASSERT_TRUE(LoadConsoleFont());
  Display display;
  display.mode = VideoMode::Text;
  display.cursor_shape = 0x2708;
  display.text[0] = TextCell{0xDB, 0x1E};  // a full block, yellow on blue
  display.text[1] = TextCell{' ', 0x4F};   // a blank, white on red
  RenderDisplay(display, TheImage);
  EXPECT_EQ(TheImage.width, 640);
  EXPECT_EQ(TheImage.height, 400);
  EXPECT_EQ(TheImage.At(4, 8), 0xFFFF55u);
  EXPECT_EQ(TheImage.At(12, 8), 0xAA0000u);
}

TEST(RenderTest, TheVisibleCursorCoversTheBottomLinesOfItsCell) {
  ASSERT_TRUE(LoadConsoleFont());
  Display display;
  display.mode = VideoMode::Text;
  display.cursor_shape = 0x0708;
  display.cursor_column = 2;
  display.text[2] = TextCell{' ', 0x0F};
  RenderDisplay(display, TheImage, true);
  EXPECT_EQ(TheImage.At(16, 15), 0xFFFFFFu);
  EXPECT_EQ(TheImage.At(16, 13), 0x000000u);
  RenderDisplay(display, TheImage, false);
  EXPECT_EQ(TheImage.At(16, 15), 0x000000u);
}

TEST(RenderTest, TheMcgaModeWidensTheSixBitRegisters) {
  Display display;
  display.mode = VideoMode::Mcga256;
  display.colour_registers[7 * 3 + 0] = 63;
  display.colour_registers[7 * 3 + 1] = 32;
  display.colour_registers[7 * 3 + 2] = 1;
  display.video_memory[319 + 199 * 320] = 7;
  RenderDisplay(display, TheImage);
  EXPECT_EQ(TheImage.width, 320);
  EXPECT_EQ(TheImage.height, 200);
  EXPECT_EQ(TheImage.At(319, 199), 0xFF8204u);
  EXPECT_EQ(TheImage.At(0, 0), 0x000000u);
}

// Every 6-bit component widens to less than a step from its exact place on
// the 8-bit scale, the ends at the ends, each above the one before.
TEST(RenderTest, SixBitComponentsWidenEvenlyOverTheEightBitScale) {
  for (int v = 0; v < 64; ++v) {
    const int wide = Widen6(static_cast<std::uint8_t>(v));
    EXPECT_LT(std::abs(wide * 63 - v * 255), 63) << "component " << v;
    if (v > 0) {
      EXPECT_GT(wide, Widen6(static_cast<std::uint8_t>(v - 1))) << "component " << v;
    }
  }
  EXPECT_EQ(Widen6(0), 0);
  EXPECT_EQ(Widen6(63), 255);
}

TEST(RenderTest, TheSixteenColourModesShowTheEgaCodes) {
  Display display;
  display.mode = VideoMode::Ega16;
  display.ega_height = 480;
  display.ega_palette[1] = 0x24;  // red 42 + 21
  display.ega_palette[2] = 0x09;  // blue 42 + 21
  display.ega_pixels[639 + 479 * 640] = 1;
  display.ega_pixels[0] = 2;
  RenderDisplay(display, TheImage);
  EXPECT_EQ(TheImage.height, 480);
  EXPECT_EQ(TheImage.At(639, 479), 0xFF0000u);
  EXPECT_EQ(TheImage.At(0, 0), 0x0000FFu);
}

}  // namespace
}  // namespace rastron::pc
