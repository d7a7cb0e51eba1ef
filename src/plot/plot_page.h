// The page a plot is drawn on, for the preview and the SVG file: where each
// stroke of the plot files lies on it, and the pens' ink.
#pragma once

#include <array>
#include <cstdint>

#include "plot/plot.h"

namespace rastron {

// An A4 sheet in landscape, in millimetres; the plot's scaling points lie at
// its corners, so the plot's units span the whole sheet.
constexpr double kPageWidthMm = 297.0;
constexpr double kPageHeightMm = 210.0;
// The width of the line a pen draws.
constexpr double kPenWidthMm = 0.4;

// A point of the page in millimetres from its top-left corner, y downwards.
struct PagePoint {
  double x = 0;
  double y = 0;
};

// Where a point in the plot's units lies under the current mode's scale.
PagePoint PagePointOf(int x, int y);

// The length on the page of one of the plot's units along x and along y.
struct UnitLength {
  double x = 0;
  double y = 0;
};
UnitLength PlotUnitLength();
// The distance on the page between two points in the plot's units.
double PageDistance(int x0, int y0, int x1, int y1);

// The colour of each pen's ink as red, green, blue of 0 to 255.
std::array<std::uint8_t, 3> PenInk(int pen);

// Calls visit(from, to) for every stroke of pen in the plot files, in their
// order, on the page, once OrderPlotStrokes has put them in order. The pens of
// the plot are those PenUsed names.
template <typename Visit>
void ForEachPageStroke(int pen, Visit visit) {
  for (int i = PenStrokeStart[pen]; i < PenStrokeStart[pen + 1]; ++i) {
    const Stroke& s = PlotStrokes[static_cast<std::size_t>(i)];
    visit(PagePointOf(s.x0, s.y), PagePointOf(s.x1, s.y));
  }
}

}  // namespace rastron
