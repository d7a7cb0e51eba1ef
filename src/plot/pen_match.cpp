// Pen matching and the plot files' names and set-up: the table of which
// colours each pen draws, the names of the plot files and the HP-GL set-up
// line of each plot mode.
#include <algorithm>

#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "state/state.h"

namespace rastron {

std::array<std::array<bool, 256>, kPenTotal> PenMatch{};
pc::FileIdentity PlottedPicture;

namespace {

// The last character of the name of each plot file, by the number of files
// finished before it: RX1 to RX6, and RX7 for a seventh file (one pen per
// file with all seven pens used).
constexpr std::array<char, kPenTotal> PlotFileDigits{'1', '2', '3', '4', '5', '6', '7'};

// The extension the first plot file gets in place of the picture's.
constexpr std::string_view kFirstPlotExtension = "RX1";

// The HP-GL set-up line of each plot mode, initialise and scale the page,
// with the scale it sets: 320 by 200 units fill the page; 400 lines take two
// per pixel row; 640 by 400 units leave the picture a quarter of the page;
// the turned page (RO90, its scaling points and window reset) takes the
// picture's 200 rows on half of its 400.
constexpr PlotScale kSingleStroke{"IN;SC0,320,0,200;", 320, 200, false};
constexpr PlotScale kDoubleStroke{"IN;SC0,320,0,400;", 320, 400, false};
constexpr PlotScale kHalfPage{"IN;RO90;IP;IW;SC0,320,0,400;", 320, 400, true};
constexpr PlotScale kQuarterPage{"IN;SC0,640,0,400;", 640, 400, false};

// Matches every colour of the picture against every pen, exactly.
void BuildPenMatch() {
  for (int pen = 0; pen < kPenTotal; ++pen) {
    for (int c = 0; c < ColorCount; ++c) {
      PenMatch[pen][static_cast<std::size_t>(c)] = Palette[static_cast<std::size_t>(c)] == PenColors[pen];
    }
  }
}

// Whether some entry of the palette has the pen's colour.
bool PaletteHasPenColor(int pen) {
  for (int c = 0; c < ColorCount; ++c) {
    if (Palette[static_cast<std::size_t>(c)] == PenColors[pen]) return true;
  }
  return false;
}

// Whether some pixel of the plotted area has the pen's colour.
bool AreaHasPenColor(int pen) {
  for (int y = 0; y < PlotAreaHeight; ++y) {
    for (int x = 0; x < PlotAreaWidth; ++x) {
      const std::uint8_t c = SavedPixelForPlot(x, y);
      if (c < ColorCount && Palette[c] == PenColors[pen]) return true;
    }
  }
  return false;
}

}  // namespace

const PlotScale& CurrentPlotScale() {
  if (DoubleStroke) return kDoubleStroke;
  if (QuarterPage) return kQuarterPage;
  if (HalfPage) return kHalfPage;
  return kSingleStroke;
}

void MakeFirstPlotFileName(std::string& name) {
  // A name with an extension (a dot after its first character) loses what
  // follows the last dot; a name without one gets a dot.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    name += '.';
  } else {
    name.resize(dot + 1);
  }
  name += kFirstPlotExtension;
}

void MakeNextPlotFileName(std::string& name, int index) {
  name.back() = PlotFileDigits[static_cast<std::size_t>(index)];
}

void MatchPens() { BuildPenMatch(); }

int PlotFilesNeeded() {
  int used = 0;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (PaletteHasPenColor(pen) && (!SkipEmptyPens || AreaHasPenColor(pen))) ++used;
  }
  return std::max(1, (used + PenCount - 1) / PenCount);
}

bool PenUsed(std::uint8_t pen) {
  if (!PenInPalette(pen)) return false;
  return !SkipEmptyPens || PenStrokeStart[pen] < PenStrokeStart[pen + 1];
}

bool PenInPalette(std::uint8_t pen) {
  for (int c = 0; c < ColorCount; ++c) {
    if (PenMatch[pen][static_cast<std::size_t>(c)]) return true;
  }
  return false;
}

}  // namespace rastron
