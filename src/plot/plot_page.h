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

// The colour of each pen's ink as red, green, blue of 0 to 255.
std::array<std::uint8_t, 3> PenInk(int pen);

// Calls visit(from, to) for every stroke of pen in the plot files, in their
// order, on the page. The pens of the plot are those PenUsed names.
template <typename Visit>
void ForEachPageStroke(int pen, Visit visit) {
  ForEachRunOfPen(pen, [&](int x0, int x1, int y) {
    std::array<Stroke, 2> strokes;
    const int count = StrokesOfRun(x0, x1, y, strokes);
    for (int i = 0; i < count; ++i) {
      const Stroke& s = strokes[static_cast<std::size_t>(i)];
      visit(PagePointOf(s.x0, s.y), PagePointOf(s.x1, s.y));
    }
  });
}

}  // namespace rastron
