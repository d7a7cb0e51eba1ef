// Reducing a picture larger than the 256-colour screen while it is decoded:
// each screen pixel takes the colour index of the picture pixel at the centre
// of its area, from the rows as the decoder hands them over, in any order.
#include "gif/fit_reduction.h"

#include <algorithm>
#include <array>

#include "platform/pc.h"

namespace rastron {

bool FitLargePictures = false;
bool PictureReduced = false;
int ReducedWidth = 0;
int ReducedHeight = 0;

namespace {

// The screen is 320 by 200 pixels and shows the monitor's 4:3: its height is
// 240 in units of a pixel's width, so a screen pixel is 240 / 200 = 1.2 times
// as tall.
constexpr std::int64_t kScreenShapeHeight = pc::kMcgaWidth * pc::kMonitorShapeHeight / pc::kMonitorShapeWidth;

// The picture's size as decoded.
std::int64_t SourceWidth = 1;
std::int64_t SourceHeight = 1;
// The picture column sampled by each screen column.
std::array<std::int32_t, pc::kMcgaWidth> SourceColumn{};
// The screen row the current picture row is sampled for, or -1, and the next
// screen column of that row still to fill.
int TargetRow = -1;
int NextColumn = 0;

// The picture pixel at the centre of screen pixel i of count, along a side of
// source_length pixels.
std::int64_t CentreSample(std::int64_t i, std::int64_t count, std::int64_t source_length) {
  return (2 * i + 1) * source_length / (2 * count);
}

// The screen row that samples picture row y, or -1 when none does. The rows
// are reduced, never enlarged, so at most one screen row samples a row.
int ScreenRowFor(int y) {
  const std::int64_t first = static_cast<std::int64_t>(y) * ReducedHeight / SourceHeight;
  for (std::int64_t row = first; row <= first + 1 && row < ReducedHeight; ++row) {
    if (CentreSample(row, ReducedHeight, SourceHeight) == y) return static_cast<int>(row);
  }
  return -1;
}

// Rounds numerator / denominator to the nearest whole number, at least 1.
int RoundedAtLeastOne(std::int64_t numerator, std::int64_t denominator) {
  return static_cast<int>(std::max<std::int64_t>(1, (2 * numerator + denominator) / (2 * denominator)));
}

}  // namespace

ReducedSize ReducedSizeOf(int width, int height) {
  const std::int64_t w = width;
  const std::int64_t h = height;
  // Wider than the screen's shape: the width fills the screen.
  if (w * kScreenShapeHeight >= h * pc::kMcgaWidth) {
    return {pc::kMcgaWidth, RoundedAtLeastOne(h * pc::kMcgaWidth * pc::kMcgaHeight, w * kScreenShapeHeight)};
  }
  return {RoundedAtLeastOne(w * kScreenShapeHeight, h), pc::kMcgaHeight};
}

void BeginReduction(int width, int height) {
  const ReducedSize size = ReducedSizeOf(width, height);
  PictureReduced = true;
  ReducedWidth = size.width;
  ReducedHeight = size.height;
  SourceWidth = width;
  SourceHeight = height;
  for (int i = 0; i < ReducedWidth; ++i) {
    SourceColumn[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(CentreSample(i, ReducedWidth, SourceWidth));
  }
  TargetRow = -1;
  NextColumn = 0;
}

void PlaceReducedPiece(std::span<const std::uint8_t> piece, int x, int y, std::span<std::uint8_t> screen) {
  if (x == 0) {
    TargetRow = ScreenRowFor(y);
    NextColumn = 0;
  }
  if (TargetRow < 0) return;
  std::uint8_t* row = screen.data() + static_cast<std::ptrdiff_t>(TargetRow) * pc::kMcgaWidth;
  const std::int64_t end = x + static_cast<std::int64_t>(piece.size());
  while (NextColumn < ReducedWidth && SourceColumn[static_cast<std::size_t>(NextColumn)] < end) {
    row[NextColumn] = piece[static_cast<std::size_t>(SourceColumn[static_cast<std::size_t>(NextColumn)] - x)];
    ++NextColumn;
  }
}

int ReducedRowOf(int y) { return ScreenRowFor(y); }

ColumnSpan ReducedColumnsOf(int x0, int x1) {
  auto begin = SourceColumn.begin();
  auto end = begin + ReducedWidth;
  auto first = std::lower_bound(begin, end, x0);
  auto last = std::lower_bound(first, end, x1);
  return {static_cast<int>(first - begin), static_cast<int>(last - begin)};
}

int SampledColumn(int sx) { return SourceColumn[static_cast<std::size_t>(sx)]; }

void ResetReductionState() {
  PictureReduced = false;
  ReducedWidth = ReducedHeight = 0;
  SourceWidth = SourceHeight = 1;
  SourceColumn.fill(0);
  TargetRow = -1;
  NextColumn = 0;
}

}  // namespace rastron
