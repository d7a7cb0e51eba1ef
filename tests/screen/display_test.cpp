// Display services: EGA colour codes, the palette load, the cursor, and the message box.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "state/state.h"
#include "support/program_test.h"

namespace rastron {
namespace {

using testing::ProgramTest;

// Each component is a six-bit value, 0 to 63, and only its bits 5 and 4 matter. Bit 5 goes to the
// colour's low code bit and bit 4 to its high one, so red 32 gives 0x04, red 16 gives 0x20 and red
// 63 gives both, 0x24.
TEST(EgaColorCodeTest, TakesTheTopTwoBitsOfEachComponent) {
  struct Case {
    std::uint8_t red, green, blue, code;
  };
  // The greys pin the cut between levels: 15 has neither top bit and gives 0x00, while 21 and 31
  // both have only bit 4 and share 0x38.
  constexpr std::array<Case, 7> kCases{{
      {63, 63, 63, 0x3F},
      {63, 0, 0, 0x24},
      {32, 0, 0, 0x04},
      {16, 0, 0, 0x20},
      {15, 15, 15, 0x00},
      {31, 31, 31, 0x38},
      {21, 21, 21, 0x38},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int(c.red) << "," << int(c.green) << "," << int(c.blue));
    EXPECT_EQ(EgaColorCode(c.red, c.green, c.blue), c.code);
  }
}

class DisplayTest : public ProgramTest {};

TEST_F(DisplayTest, LoadPaletteInASixteenColourModeSetsTheSixteenRegisters) {
  RunBody([] {
    McgaMode = false;
    pc::SetGraphMode(1);
    Palette[0] = {63, 0, 0};
    Palette[15] = {0, 63, 21};
    // White in entry 16 is a decoy: if the load ran past 15 and wrapped round to register 0, that
    // register would read 0x3F instead of 0x24.
    Palette[16] = {63, 63, 63};
    LoadPalette();
    return 0;
  });
  const auto& display = pc::CurrentDisplay();
  EXPECT_EQ(display.ega_palette[0], 0x24);
  // Green 63 gives 0x12 and blue 21 only its high bit, 0x08, so the code is 0x1A.
  EXPECT_EQ(display.ega_palette[15], EgaColorCode(0, 63, 21));
  EXPECT_EQ(display.ega_palette[1], 0);  // entry 1 is black; entry 16 played no part
}

TEST_F(DisplayTest, LoadPaletteInTheMcgaModeLoadsAll256Registers) {
  RunBody([] {
    McgaMode = true;
    SetVideoMode(pc::kMcgaVideoMode);
    // Red and green together differ for each of the 256 entries, so a shifted or repeated entry
    // shows up. Entry 200, for example, is 8, 50, 55 and lands in registers 600 to 602.
    for (int i = 0; i < 256; ++i)
      Palette[i] = {std::uint8_t(i & 63), std::uint8_t((i >> 2) & 63), std::uint8_t(63 - (i & 63))};
    LoadPalette();
    return 0;
  });
  const auto& registers = pc::CurrentDisplay().colour_registers;
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(registers[i * 3], i & 63) << i;
    ASSERT_EQ(registers[i * 3 + 1], (i >> 2) & 63) << i;
    ASSERT_EQ(registers[i * 3 + 2], 63 - (i & 63)) << i;
  }
}

TEST_F(DisplayTest, TheCursorIsShownWithLinesSevenToEight) {
  RunBody([] {
    // A different shape is set first, so the expected lines must come from SetCursorVisible and
    // not from what was there before.
    pc::BiosSetCursorShape(0x0010);
    SetCursorVisible(false);
    return 0;
  });
  // 0x2708 is the shape 0x0708 with bit 0x2000 added; that bit hides the cursor and leaves the
  // line numbers as they are.
  EXPECT_EQ(pc::CurrentDisplay().cursor_shape, 0x2708);
  EXPECT_FALSE(pc::CurrentDisplay().CursorVisible());
  RunBody([] {
    // Hiding first makes the second call clear the hide bit.
    SetCursorVisible(false);
    SetCursorVisible(true);
    return 0;
  });
  EXPECT_EQ(pc::CurrentDisplay().cursor_shape, 0x0708);
  EXPECT_TRUE(pc::CurrentDisplay().CursorVisible());
}

class MessageBoxTest : public ProgramTest {};

TEST_F(MessageBoxTest, FramesTheTextInTheColoursGiven) {
  RunBody([] {
    // The text has 36 characters, so with its frame the box takes columns 22 to 59 and leaves 21
    // blanks on either side of the 80-column row.
    ShowMessageBox(22, 21, 14, 0, "     Press any key to view GIF      ");
    pc::WriteText("x");
    return 0;
  });
  EXPECT_EQ(Row(21).substr(0, 21), std::string(21, ' '));
  // Row gives UTF-8, where a frame character takes three bytes. Cutting at 21 works because only
  // single-byte blanks come before it.
  EXPECT_EQ(Row(21).substr(21), "╔════════════════════════════════════╗" + std::string(21, ' '));
  EXPECT_EQ(Row(22).substr(21), "║     Press any key to view GIF      ║" + std::string(21, ' '));
  EXPECT_EQ(Row(23).substr(21), "╚════════════════════════════════════╝x" + std::string(20, ' '));
  EXPECT_EQ(AttributeAt(22, 21), 0x0E);
  EXPECT_EQ(AttributeAt(59, 23), 0x0E);
  // The colours stay in force: the x after the box is yellow on black too.
  EXPECT_EQ(AttributeAt(60, 23), 0x0E);
}

TEST_F(MessageBoxTest, AnEmptyTextGivesABoxTwoColumnsWide) {
  RunBody([] {
    ShowMessageBox(5, 2, 15, 4, "");
    return 0;
  });
  // Each row is two frame codes of code page 437 and then the blank in column 7, just outside the
  // box.
  const std::array<std::array<std::uint8_t, 3>, 3> kExpected{{{0xC9, 0xBB, ' '}, {0xBA, 0xBA, ' '}, {0xC8, 0xBC, ' '}}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) EXPECT_EQ(CodeAt(5 + column, 2 + row), kExpected[row][column]);
  }
  // Background 4 in the high four bits and text colour 15 in the low four make 0x4F; column 7
  // beside it keeps 0x07.
  EXPECT_EQ(AttributeAt(6, 4), 0x4F);
  EXPECT_EQ(AttributeAt(7, 4), 0x07);
}

}  // namespace
}  // namespace rastron
