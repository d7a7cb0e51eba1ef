// The order a plot's strokes are drawn in: as the picture is scanned, every
// other line backwards, or always the nearest stroke next, found through a
// grid of the strokes' ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot/plot.h"
#include "plot/plot_page.h"

namespace rastron {

StrokeOrder PlotOrder = StrokeOrder::Rows;
int PlotAreaWidth = pc::kMcgaWidth;
int PlotAreaHeight = pc::kMcgaHeight;
bool SkipEmptyPens = false;
std::array<Stroke, kMostPlotStrokes> PlotStrokes{};
std::array<int, kPenTotal + 1> PenStrokeStart{};

namespace {

// A point of the plot in its units.
struct PlotPoint {
  int x = 0;
  int y = 0;
};

// The most strokes one pen can have: every other pixel of every row a run,
// drawn twice.
constexpr int kMostPenStrokes = kMostPlotStrokes / 2;
// The highest y of any stroke, on the 400-line scale.
constexpr int kHighestY = 400;

// The strokes of one pen while they are put in order.
std::array<Stroke, kMostPenStrokes> OrderedStrokes{};
// How many strokes lie on each line y, and then where the line's strokes begin.
std::array<int, kHighestY + 2> LineStart{};

// The grid of the strokes' ends that the nearest stroke is found through:
// cells kCellWidth units wide and CellHeight high, each holding the ends that
// lie in it, those still to draw first.
constexpr int kCellWidth = 4;
constexpr int kGridColumns = pc::kMcgaWidth / kCellWidth + 1;
constexpr int kMostGridRows = kHighestY + 1;
constexpr int kMostCells = kGridColumns * kMostGridRows;
// The length of a plot unit on the page, across and up, for the distances.
UnitLength Unit;
// The height of a cell, chosen to make it about as tall on the page as wide.
int CellHeight = 1;
int GridRows = 1;
// The ends of cell c are CellEnds[CellFirst[c]] onwards, CellLive[c] of them
// still to draw; an end e is the start of stroke e / 2 at its x0 (e even) or x1.
std::array<int, kMostCells + 1> CellFirst{};
std::array<int, kMostCells> CellLive{};
std::array<int, 2 * kMostPenStrokes> CellEnds{};
// Where each end is in CellEnds.
std::array<int, 2 * kMostPenStrokes> EndPlace{};

int CollectPenStrokes(int pen, int at) {
  ForEachRunOfPen(pen, [&at](int x0, int x1, int y) {
    std::array<Stroke, 2> strokes;
    const int count = StrokesOfRun(x0, x1, y, strokes);
    for (int i = 0; i < count; ++i) PlotStrokes[static_cast<std::size_t>(at++)] = strokes[static_cast<std::size_t>(i)];
  });
  return at;
}

// Puts the strokes first to last - 1 line by line from the top, keeping the
// order of each line's strokes (the double stroke's two lines of a pixel row
// are scanned together).
void GroupByLine(int first, int last) {
  LineStart.fill(0);
  for (int i = first; i < last; ++i) ++LineStart[static_cast<std::size_t>(kHighestY - PlotStrokes[i].y)];
  int start = 0;
  for (int& line : LineStart) {
    const int count = line;
    line = start;
    start += count;
  }
  for (int i = first; i < last; ++i) {
    const Stroke& s = PlotStrokes[static_cast<std::size_t>(i)];
    OrderedStrokes[static_cast<std::size_t>(LineStart[static_cast<std::size_t>(kHighestY - s.y)]++)] = s;
  }
  std::copy(OrderedStrokes.begin(), OrderedStrokes.begin() + (last - first), PlotStrokes.begin() + first);
}

Stroke Reversed(const Stroke& s) { return {s.x1, s.x0, s.y}; }

// Every other line of strokes, counting only lines that have any, is drawn
// from the right.
void OrderSerpentine(int first, int last) {
  GroupByLine(first, last);
  bool backwards = false;
  for (int line = first; line < last;) {
    int end = line;
    while (end < last && PlotStrokes[static_cast<std::size_t>(end)].y == PlotStrokes[static_cast<std::size_t>(line)].y)
      ++end;
    if (backwards) {
      std::reverse(PlotStrokes.begin() + line, PlotStrokes.begin() + end);
      for (int i = line; i < end; ++i) PlotStrokes[static_cast<std::size_t>(i)] = Reversed(PlotStrokes[i]);
    }
    backwards = !backwards;
    line = end;
  }
}

// Where end e of the pen's strokes (from first) begins a stroke.
PlotPoint EndPoint(int first, int e) {
  const Stroke& s = PlotStrokes[static_cast<std::size_t>(first + e / 2)];
  return {e % 2 == 0 ? s.x0 : s.x1, s.y};
}

int CellOf(PlotPoint p) {
  const int column = std::clamp(p.x / kCellWidth, 0, kGridColumns - 1);
  const int row = std::clamp(p.y / CellHeight, 0, GridRows - 1);
  return row * kGridColumns + column;
}

// Files the ends of the strokes first to last - 1 into the grid's cells.
void BuildGrid(int first, int last) {
  Unit = PlotUnitLength();
  CellHeight = std::max(1, static_cast<int>(std::lround(kCellWidth * Unit.x / Unit.y)));
  GridRows = std::min(kMostGridRows, kHighestY / CellHeight + 1);
  const int ends = 2 * (last - first);
  const int cells = GridRows * kGridColumns;
  std::fill(CellLive.begin(), CellLive.begin() + cells, 0);
  for (int e = 0; e < ends; ++e) ++CellLive[static_cast<std::size_t>(CellOf(EndPoint(first, e)))];
  CellFirst[0] = 0;
  for (int c = 0; c < cells; ++c) CellFirst[c + 1] = CellFirst[c] + CellLive[c];
  std::fill(CellLive.begin(), CellLive.begin() + cells, 0);
  for (int e = 0; e < ends; ++e) {
    const int c = CellOf(EndPoint(first, e));
    const int place = CellFirst[c] + CellLive[c]++;
    CellEnds[static_cast<std::size_t>(place)] = e;
    EndPlace[static_cast<std::size_t>(e)] = place;
  }
}

// Takes end e out of the grid: the cell's last live end takes its place.
void RemoveEnd(int first, int e) {
  const int c = CellOf(EndPoint(first, e));
  const int place = EndPlace[static_cast<std::size_t>(e)];
  const int last = CellFirst[c] + --CellLive[c];
  const int moved = CellEnds[static_cast<std::size_t>(last)];
  CellEnds[static_cast<std::size_t>(place)] = moved;
  EndPlace[static_cast<std::size_t>(moved)] = place;
  CellEnds[static_cast<std::size_t>(last)] = e;
  EndPlace[static_cast<std::size_t>(e)] = last;
}

// The best end found so far from a point: its squared distance on the page.
struct Nearest {
  int end = -1;
  double distance2 = 0;
};

void LookInCell(int first, int column, int row, PlotPoint from, Nearest& best) {
  if (column < 0 || row < 0 || column >= kGridColumns || row >= GridRows) return;
  const int c = row * kGridColumns + column;
  for (int place = CellFirst[c]; place < CellFirst[c] + CellLive[c]; ++place) {
    const int e = CellEnds[static_cast<std::size_t>(place)];
    const PlotPoint p = EndPoint(first, e);
    const double dx = (p.x - from.x) * Unit.x;
    const double dy = (p.y - from.y) * Unit.y;
    const double d2 = dx * dx + dy * dy;
    if (best.end < 0 || d2 < best.distance2 || (d2 == best.distance2 && e < best.end)) best = {e, d2};
  }
}

// The live end nearest to a point: the rings of cells around its cell are
// searched outwards until no nearer end can lie in the next ring.
int NearestEnd(int first, PlotPoint from) {
  const double cell_side = std::min(kCellWidth * Unit.x, CellHeight * Unit.y);
  const int from_cell = CellOf(from);
  const int column = from_cell % kGridColumns;
  const int row = from_cell / kGridColumns;
  const int widest = std::max({column, kGridColumns - 1 - column, row, GridRows - 1 - row});
  Nearest best;
  for (int ring = 0; ring <= widest; ++ring) {
    for (int d = -ring; d <= ring; ++d) {
      LookInCell(first, column + d, row - ring, from, best);
      if (ring > 0) LookInCell(first, column + d, row + ring, from, best);
    }
    for (int d = -ring + 1; d <= ring - 1; ++d) {
      LookInCell(first, column - ring, row + d, from, best);
      LookInCell(first, column + ring, row + d, from, best);
    }
    const double reach = ring * cell_side;
    if (best.end >= 0 && best.distance2 <= reach * reach) break;
  }
  return best.end;
}

// Draws next, from where the pen is, the stroke with the nearest end, from
// that end.
PlotPoint OrderNearest(int first, int last, PlotPoint pen_at) {
  BuildGrid(first, last);
  for (int i = 0; i < last - first; ++i) {
    const int e = NearestEnd(first, pen_at);
    RemoveEnd(first, e);
    RemoveEnd(first, e ^ 1);
    const Stroke& s = PlotStrokes[static_cast<std::size_t>(first + e / 2)];
    const Stroke drawn = e % 2 == 0 ? s : Reversed(s);
    OrderedStrokes[static_cast<std::size_t>(i)] = drawn;
    pen_at = {drawn.x1, drawn.y};
  }
  std::copy(OrderedStrokes.begin(), OrderedStrokes.begin() + (last - first), PlotStrokes.begin() + first);
  return pen_at;
}

// Puts one pen's strokes in order; gives where the pen ends.
PlotPoint OrderPen(int pen, PlotPoint pen_at) {
  const int first = PenStrokeStart[pen];
  const int last = PenStrokeStart[pen + 1];
  if (first == last) return pen_at;
  switch (PlotOrder) {
    case StrokeOrder::Rows: break;
    case StrokeOrder::Serpentine: OrderSerpentine(first, last); break;
    case StrokeOrder::Nearest: return OrderNearest(first, last, pen_at);
  }
  const Stroke& end = PlotStrokes[static_cast<std::size_t>(last - 1)];
  return {end.x1, end.y};
}

}  // namespace

void OrderPlotStrokes() {
  int at = 0;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    PenStrokeStart[pen] = at;
    if (PenInPalette(static_cast<std::uint8_t>(pen))) at = CollectPenStrokes(pen, at);
  }
  PenStrokeStart[kPenTotal] = at;
  PlotPoint pen_at;
  for (int pen = 0; pen < kPenTotal; ++pen) pen_at = OrderPen(pen, pen_at);
}

std::optional<StrokeOrder> StrokeOrderNamed(std::string_view name) {
  for (std::size_t i = 0; i < kStrokeOrderNames.size(); ++i) {
    if (kStrokeOrderNames[i] == name) return static_cast<StrokeOrder>(i);
  }
  return std::nullopt;
}

StrokeOrder SettingPlotOrder() {
  const char* value = std::getenv("RASTRON_PLOT_ORDER");
  if (value == nullptr) return StrokeOrder::Rows;
  return StrokeOrderNamed(value).value_or(StrokeOrder::Rows);
}

}  // namespace rastron
