// The figures of a plot: strokes, lifts and travel, pen by pen.
#include "plot/plot_figures.h"

#include "plot/plot_page.h"

namespace rastron {

PenFigures& PenFigures::operator+=(const PenFigures& other) {
  strokes += other.strokes;
  lifts += other.lifts;
  down_mm += other.down_mm;
  up_mm += other.up_mm;
  return *this;
}

double PenFigures::Seconds(double speed_mm_s) const { return (down_mm + up_mm) / speed_mm_s + lifts * kPenLiftSeconds; }

std::array<PenFigures, kPenTotal> MeasurePlot() {
  std::array<PenFigures, kPenTotal> figures{};
  int x = 0;
  int y = 0;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (!PenUsed(static_cast<std::uint8_t>(pen))) continue;
    PenFigures& f = figures[static_cast<std::size_t>(pen)];
    for (int i = PenStrokeStart[pen]; i < PenStrokeStart[pen + 1]; ++i) {
      const Stroke& s = PlotStrokes[static_cast<std::size_t>(i)];
      f.up_mm += PageDistance(x, y, s.x0, s.y);
      f.down_mm += PageDistance(s.x0, s.y, s.x1, s.y);
      // Every stroke ends with the pen lifted.
      ++f.strokes;
      ++f.lifts;
      x = s.x1;
      y = s.y;
    }
  }
  return figures;
}

}  // namespace rastron
