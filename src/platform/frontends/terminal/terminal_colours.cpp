// The mapping of the PC's 16 text colours and 8 backgrounds onto terminal
// colour pairs, and the 256-colour palette's fixed colours.
#include "platform/frontends/terminal/terminal_colours.h"

#include <algorithm>
#include <cstdlib>

#include "platform/render.h"

namespace rastron::pc {
namespace {

// The PC numbers its colours blue, green, red from the low bit; ANSI numbers
// them red, green, blue. This table turns the one into the other.
constexpr std::array<int, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kPcColours = 16;
constexpr int kPcBackgrounds = 8;
constexpr int kLightGrey = 7;

// The 256-colour palette: 16 colours of the terminal's own, a cube of 6
// levels for each component, and 24 greys from 8 to 238 in steps of 10.
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
constexpr int kGreys = 24;

// The cube level nearest to a component's value.
int NearestLevel(int value) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(kCubeLevels.size()); ++i) {
    if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
        std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value))
      best = i;
  }
  return best;
}

int SquaredDistance(std::uint32_t a, std::uint32_t b) {
  int total = 0;
  for (int shift : {16, 8, 0}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    total += d * d;
  }
  return total;
}

// In the 8-colour scheme pair 0 is light grey on black (so that the pair
// the terminal reserves is one the PC uses most), the others follow.
int EightColourPair(int foreground, int background) { return background * 8 + (kLightGrey - foreground); }

}  // namespace

ColourScheme ChooseColourScheme(bool has_colours, int colours, int pairs, bool direct) {
  if (!has_colours || colours < 8) return ColourScheme::None;
  constexpr int kPairsFor16 = kPcColours * kPcBackgrounds + 1;
  if (pairs < kPairsFor16) return ColourScheme::Eight;
  if (direct) return ColourScheme::Direct;
  if (colours >= 256) return ColourScheme::Cube256;
  return colours >= 16 ? ColourScheme::Sixteen : ColourScheme::Eight;
}

int AnsiColour(int pc_colour) { return kPcToAnsi[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8); }

int PairCount(ColourScheme scheme) {
  switch (scheme) {
    case ColourScheme::None: return 1;
    case ColourScheme::Eight: return 64;
    case ColourScheme::Sixteen:
    case ColourScheme::Cube256:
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
    case ColourScheme::Cube256:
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
    case ColourScheme::Cube256: {
      int background = (pair - 1) / kPcColours;
      int foreground = (pair - 1) % kPcColours;
      return PairColours{NearestCubeColour(TextColourRgb(foreground)), NearestCubeColour(TextColourRgb(background))};
    }
    case ColourScheme::Direct: {
      int background = (pair - 1) / kPcColours;
      int foreground = (pair - 1) % kPcColours;
      return PairColours{static_cast<int>(TextColourRgb(foreground)), static_cast<int>(TextColourRgb(background))};
    }
  }
  return {};
}

std::uint32_t CubeColourRgb(int number) {
  if (number >= kGreyStart) {
    auto grey = static_cast<std::uint32_t>(8 + 10 * std::min(number - kGreyStart, kGreys - 1));
    return grey * 0x010101;
  }
  int n = std::max(number - kCubeStart, 0);
  auto level = [](int i) { return static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i)]); };
  return (level(n / 36) << 16) | (level(n / 6 % 6) << 8) | level(n % 6);
}

int NearestCubeColour(std::uint32_t rgb) {
  int cube = kCubeStart + 36 * NearestLevel(static_cast<int>((rgb >> 16) & 0xFF)) +
             6 * NearestLevel(static_cast<int>((rgb >> 8) & 0xFF)) + NearestLevel(static_cast<int>(rgb & 0xFF));
  // The grey nearest to the components' mean.
  int mean = static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
  int grey = kGreyStart + std::clamp((mean - 8 + 5) / 10, 0, kGreys - 1);
  return SquaredDistance(rgb, CubeColourRgb(grey)) < SquaredDistance(rgb, CubeColourRgb(cube)) ? grey : cube;
}

}  // namespace rastron::pc
