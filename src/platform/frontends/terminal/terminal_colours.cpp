// The mapping of the PC's 16 text colours and 8 backgrounds onto terminal
// colour pairs.
#include "platform/frontends/terminal/terminal_colours.h"

#include "platform/render.h"

namespace rastron::pc {
namespace {

// The PC numbers its colours blue, green, red from the low bit; ANSI numbers
// them red, green, blue. This table turns the one into the other.
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kPcColours = 16;
constexpr int kPcBackgrounds = 8;
constexpr int kLightGrey = 7;

// In the 8-colour scheme pair 0 is light grey on black (so that the pair
// the terminal reserves is one the PC uses most), the others follow.
int EightColourPair(int foreground, int background) { return background * 8 + (kLightGrey - foreground); }

}  // namespace

ColourScheme ChooseColourScheme(bool has_colours, int colours, int pairs, bool direct) {
  if (!has_colours || colours < 8) return ColourScheme::None;
  constexpr int kPairsFor16 = kPcColours * kPcBackgrounds + 1;
  if (pairs < kPairsFor16) return ColourScheme::Eight;
  if (direct) return ColourScheme::Direct;
  return colours >= 16 ? ColourScheme::Sixteen : ColourScheme::Eight;
}

int AnsiColour(int pc_colour) { return kPcToAnsi[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8); }

int PairCount(ColourScheme scheme) {
  switch (scheme) {
    case ColourScheme::None: return 1;
    case ColourScheme::Eight: return 64;
    case ColourScheme::Sixteen:
    case ColourScheme::Direct: return kPcColours * kPcBackgrounds + 1;
  }
  return 1;
}

CellColours ColoursForAttribute(ColourScheme scheme, std::uint8_t attribute) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  switch (scheme) {
    case ColourScheme::None: return CellColours{0, foreground >= 8, background != 0};
    case ColourScheme::Eight: return CellColours{EightColourPair(foreground & 7, background), foreground >= 8, false};
    case ColourScheme::Sixteen:
    case ColourScheme::Direct: return CellColours{1 + background * kPcColours + foreground, false, false};
  }
  return {};
}

PairColours ColoursOfPair(ColourScheme scheme, int pair) {
  switch (scheme) {
    case ColourScheme::None: return {};
    case ColourScheme::Eight: {
      int background = pair / 8;
      int foreground = kLightGrey - pair % 8;
      return PairColours{AnsiColour(foreground), AnsiColour(background)};
    }
    case ColourScheme::Sixteen: {
      int background = (pair - 1) / kPcColours;
      int foreground = (pair - 1) % kPcColours;
      return PairColours{AnsiColour(foreground), AnsiColour(background)};
    }
    case ColourScheme::Direct: {
      int background = (pair - 1) / kPcColours;
      int foreground = (pair - 1) % kPcColours;
      return PairColours{static_cast<int>(TextColourRgb(foreground)), static_cast<int>(TextColourRgb(background))};
    }
  }
  return {};
}

}  // namespace rastron::pc
