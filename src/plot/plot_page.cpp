// Where the strokes of a plot lie on its landscape page, and the pens' ink.
#include "plot/plot_page.h"

#include <cmath>

namespace rastron {

PagePoint PagePointOf(int x, int y) {
  const PlotScale& scale = CurrentPlotScale();
  const double across = static_cast<double>(x) / scale.x_units;
  const double up = static_cast<double>(y) / scale.y_units;
  // The turned page has its origin at the sheet's bottom-right corner, x up
  // the sheet and y from the right edge to the left.
  if (scale.turned) return {kPageWidthMm * (1.0 - up), kPageHeightMm * (1.0 - across)};
  return {kPageWidthMm * across, kPageHeightMm * (1.0 - up)};
}

UnitLength PlotUnitLength() {
  const PlotScale& scale = CurrentPlotScale();
  if (scale.turned) return {kPageHeightMm / scale.x_units, kPageWidthMm / scale.y_units};
  return {kPageWidthMm / scale.x_units, kPageHeightMm / scale.y_units};
}

double PageDistance(int x0, int y0, int x1, int y1) {
  const UnitLength unit = PlotUnitLength();
  return std::hypot((x1 - x0) * unit.x, (y1 - y0) * unit.y);
}

std::array<std::uint8_t, 3> PenInk(int pen) {
  // The pens' colours are on the palette's 6-bit scale.
  const RgbTriple& c = PenColors[static_cast<std::size_t>(pen)];
  return {pc::Widen6(c.red), pc::Widen6(c.green), pc::Widen6(c.blue)};
}

}  // namespace rastron
