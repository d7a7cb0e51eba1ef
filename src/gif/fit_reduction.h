// Reducing a picture larger than the 256-colour screen while it is decoded.
#pragma once

#include <cstdint>
#include <span>

namespace rastron {

// Pictures larger than 320 by 200 are reduced to fit the 256-colour screen
// (the --fit option and RASTRON_FIT=1); otherwise they are shown in a
// 16-colour mode.
extern bool FitLargePictures;
// The picture being decoded is reduced, and to this size on the screen.
extern bool PictureReduced;
extern int ReducedWidth;
extern int ReducedHeight;

// The size a width by height picture is reduced to: the largest that fits the
// 320 by 200 screen at its 4:3 shape, where a screen pixel is 1.2 times as
// tall as it is wide.
struct ReducedSize {
  int width = 0;
  int height = 0;
  bool operator==(const ReducedSize&) const = default;
};
ReducedSize ReducedSizeOf(int width, int height);

// Readies the reduction of a width by height picture: its size on the
// screen and the picture column each screen column takes.
void BeginReduction(int width, int height);
// Places a piece of picture row y that starts at column x: each screen pixel
// whose sample lies in it takes its colour index. Pieces of a row come in
// order, the first at column 0.
void PlaceReducedPiece(std::span<const std::uint8_t> piece, int x, int y, std::span<std::uint8_t> screen);

// The screen row that samples picture row y, or -1 when none does.
int ReducedRowOf(int y);
// The screen columns from first to last (exclusive) whose samples lie in
// picture columns x0 to x1 (exclusive).
struct ColumnSpan {
  int first = 0;
  int last = 0;
};
ColumnSpan ReducedColumnsOf(int x0, int x1);
// The picture column that screen column sx samples.
int SampledColumn(int sx);

void ResetReductionState();

}  // namespace rastron
