// The PC's text colours as a terminal shows them: with exact colours, with
// the nearest of the 256-colour palette's fixed colours, with the terminal's
// 16 colours, with 8 colours and bold, or without colour.
#pragma once

#include <array>
#include <cstdint>

namespace rastron::pc {

// What the terminal can show.
enum class ColourScheme {
  None,     // no colour at all
  Eight,    // 8 colours and 64 pairs: bright text colours as bold
  Sixteen,  // the terminal's 16 colours
  Cube256,  // the nearest of the 256 colours' cube and greys
  Direct,   // any RGB colour, as the colour number 0xRRGGBB
};

// The scheme for a terminal with colours colours and pairs colour pairs;
// direct when its colour numbers are RGB values. The PC's own colours where
// the terminal has more than its 16: those 16 are the user's to set, and
// seldom the PC's.
ColourScheme ChooseColourScheme(bool has_colours, int colours, int pairs, bool direct);

// How one attribute is shown: the colour pair and whether it is bold.
struct CellColours {
  int pair = 0;
  bool bold = false;
  bool reverse = false;  // without colour: a light background shows reversed
  bool operator==(const CellColours&) const = default;
};

// The text and background colours of a pair, in the scheme's colour numbers.
struct PairColours {
  int foreground = 0;
  int background = 0;
  bool operator==(const PairColours&) const = default;
};

// The number of pairs the scheme uses, pair 0 included.
int PairCount(ColourScheme scheme);
// The pair and attributes that show a PC attribute (background in the high
// nibble, text colour in the low; the blink bit is ignored).
CellColours ColoursForAttribute(ColourScheme scheme, std::uint8_t attribute);
// What pair must show; pair 0 is the terminal's own and is set apart.
PairColours ColoursOfPair(ColourScheme scheme, int pair);
// The ANSI colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue...) of a
// PC colour 0 to 15; 8 to 15 are the bright ones.
int AnsiColour(int pc_colour);

// The number (16 to 255) of the colour of the 256-colour palette's 6 by 6 by
// 6 cube and 24 greys nearest to rgb (0xRRGGBB); its first 16, which each
// terminal sets its own way, are left out.
int NearestCubeColour(std::uint32_t rgb);
// The RGB value of colour number 16 to 255 of that palette.
std::uint32_t CubeColourRgb(int number);

}  // namespace rastron::pc
