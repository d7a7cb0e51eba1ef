// The PC's text colours on terminals with direct, 256, 16 and 8 colours.
#include "platform/frontends/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/render.h"

namespace rastron::pc {
namespace {

// The two numberings swap the bits for red and blue and keep those for green and brightness: light
// blue, 9 (1001), becomes 12 (1100), and yellow, 14 (1110), becomes 11 (1011).
TEST(TerminalColoursTest, PcColourNumbersBecomeAnsiNumbers) {
  // ANSI: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  struct Case {
    const char* name;
    int pc;
    int ansi;
  };
  const Case kCases[] = {
      {"black", 0, 0},      {"blue", 1, 4},     {"green", 2, 2},      {"cyan", 3, 6},      {"red", 4, 1},
      {"magenta", 5, 5},    {"brown", 6, 3},    {"light grey", 7, 7}, {"dark grey", 8, 8}, {"light blue", 9, 12},
      {"light red", 12, 9}, {"yellow", 14, 11}, {"white", 15, 15},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiColour(c.pc), c.ansi);
  }
}

TEST(TerminalColoursTest, SchemeFollowsWhatTheTerminalHas) {
  struct Case {
    const char* name;
    bool has_colours;
    int colours;
    int pairs;
    bool direct;
    ColourScheme expected;
  };
  // The pair limit counts as much as the colours: 8 by 8 colours need 64 pairs and 16 by 16 need
  // 256, so a terminal with 256 colours but 64 pairs drops to the scheme of eight.
  const Case kCases[] = {
      {"no colour (vt100)", false, 0, 0, false, ColourScheme::None},
      {"screen: 8 colours, 64 pairs", true, 8, 64, false, ColourScheme::Eight},
      {"16 colours but few pairs", true, 16, 64, false, ColourScheme::Eight},
      {"16 colours", true, 16, 256, false, ColourScheme::Sixteen},
      {"xterm-256color", true, 256, 65536, false, ColourScheme::Cube256},
      {"256 colours but few pairs", true, 256, 64, false, ColourScheme::Eight},
      {"xterm-direct", true, 0x1000000, 65536, true, ColourScheme::Direct},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseColourScheme(c.has_colours, c.colours, c.pairs, c.direct), c.expected);
  }
}

TEST(TerminalColoursTest, EveryAttributeGetsAPairThatShowsItsColours) {
  struct Case {
    const char* name;
    ColourScheme scheme;
    // The scheme's pairs must fit in the fewest a terminal offers where the table above picks that
    // scheme.
    int most_pairs;
  };
  const Case kCases[] = {
      {"eight", ColourScheme::Eight, 64},
      {"sixteen", ColourScheme::Sixteen, 256},
      {"the 256 colours", ColourScheme::Cube256, 256},
      {"direct", ColourScheme::Direct, 256},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(PairCount(c.scheme), c.most_pairs);
    // Bit 7 is the blink bit, so stopping at 127 keeps attribute >> 4 within the backgrounds 0 to
    // 7.
    for (int attribute = 0; attribute < 128; ++attribute) {
      SCOPED_TRACE(attribute);
      CellColours cell = ColoursForAttribute(c.scheme, static_cast<std::uint8_t>(attribute));
      ASSERT_GE(cell.pair, 0);
      // A pair out of range ends the test here, before ColoursOfPair is asked about it.
      ASSERT_LT(cell.pair, PairCount(c.scheme));
      int foreground = attribute & 15;
      int background = attribute >> 4;
      if (c.scheme == ColourScheme::Direct) {
        // With direct colour a pair holds the 0xRRGGBB values themselves, not palette numbers.
        PairColours pair = ColoursOfPair(c.scheme, cell.pair);
        EXPECT_EQ(pair.foreground, static_cast<int>(TextColourRgb(foreground)));
        EXPECT_EQ(pair.background, static_cast<int>(TextColourRgb(background)));
        continue;
      }
      if (c.scheme == ColourScheme::Cube256) {
        PairColours pair = ColoursOfPair(c.scheme, cell.pair);
        EXPECT_EQ(pair.foreground, NearestCubeColour(TextColourRgb(foreground)));
        EXPECT_EQ(pair.background, NearestCubeColour(TextColourRgb(background)));
        continue;
      }
      // Pair 0 is the terminal's own: light grey on black, set apart.
      PairColours pair = cell.pair == 0 ? PairColours{7, 0} : ColoursOfPair(c.scheme, cell.pair);
      // A bright foreground may come from the pair or from bold on a dark one. For 0x1E in eight
      // colours, PC colour 14 is ANSI 11, shown as 3 plus 8 for bold, on background 4.
      int shown = pair.foreground + (cell.bold ? 8 : 0);
      EXPECT_EQ(shown, AnsiColour(foreground));
      EXPECT_EQ(pair.background, AnsiColour(background));
    }
  }
}

// The squared distance between two colours 0xRRGGBB.
int Distance(std::uint32_t a, std::uint32_t b) {
  int total = 0;
  for (int shift : {16, 8, 0}) {
    // Each channel becomes an int before the subtraction, since the difference may be negative;
    // unsigned values would wrap round. The largest total, 3 * 255 * 255, fits an int.
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    total += d * d;
  }
  return total;
}

TEST(TerminalColoursTest, TheVgaColoursHaveTheirNearestOfThe256) {
  // The PC's colours, by their number in the palette's cube and greys: 170
  // is nearest 175, 85 nearest 95, and the greys 85 and 170 nearest the
  // grey ramp's 88 and 168.
  const int kExpected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(NearestCubeColour(TextColourRgb(colour)), kExpected[colour]);
  }
  // Against every one of the 240 colours, for colours across the cube.
  for (std::uint32_t rgb = 0; rgb < 0x1000000; rgb += 0x0F0B07) {
    // The step moves all three channels at once, which gives 18 colours from black upwards.
    int nearest = NearestCubeColour(rgb);
    // Numbers 0 to 15 are ruled out because terminals let users redefine those colours.
    ASSERT_GE(nearest, 16);
    ASSERT_LE(nearest, 255);
    for (int other = 16; other < 256; ++other) {
      // Distances are compared, not numbers, because two entries can tie: 0x040404 lies as far
      // from 16 (black) as from 232 (0x080808).
      ASSERT_LE(Distance(rgb, CubeColourRgb(nearest)), Distance(rgb, CubeColourRgb(other)))
          << std::hex << rgb << " " << std::dec << nearest << " " << other;
    }
  }
  // The palette's own values.
  EXPECT_EQ(CubeColourRgb(16), 0x000000u);
  EXPECT_EQ(CubeColourRgb(21), 0x0000FFu);
  // 67 - 16 is 51, or 1 * 36 + 2 * 6 + 3: levels 1, 2 and 3 of the cube, which are 0x5F, 0x87 and
  // 0xAF.
  EXPECT_EQ(CubeColourRgb(67), 0x5F87AFu);
  EXPECT_EQ(CubeColourRgb(231), 0xFFFFFFu);
  EXPECT_EQ(CubeColourRgb(232), 0x080808u);
  // The grey ramp rises by 10 from 8, so its last entry is 8 + 23 * 10 = 238, or 0xEE.
  EXPECT_EQ(CubeColourRgb(255), 0xEEEEEEu);
}

TEST(TerminalColoursTest, BlinkBitDoesNotChangeTheColours) {
  // 0x9E is 0x1E with bit 7 set; if that bit counted as background, the colour would be 9 instead
  // of 1.
  EXPECT_EQ(ColoursForAttribute(ColourScheme::Sixteen, 0x9E), ColoursForAttribute(ColourScheme::Sixteen, 0x1E));
  EXPECT_EQ(ColoursForAttribute(ColourScheme::Eight, 0xCF), ColoursForAttribute(ColourScheme::Eight, 0x4F));
}

TEST(TerminalColoursTest, WithoutColourLightBackgroundsShowReversed) {
  EXPECT_EQ(ColoursForAttribute(ColourScheme::None, 0x07), (CellColours{0, false, false}));
  // White on red has no colours to show here, so it stays on pair 0 and differs from plain text by
  // its two flags alone.
  EXPECT_EQ(ColoursForAttribute(ColourScheme::None, 0x4F), (CellColours{0, true, true}));
}

}  // namespace
}  // namespace rastron::pc
