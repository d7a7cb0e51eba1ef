// The doubled picture: every screen pixel written twice side by side, rows
// 0 to 99 in ZoomBuffer and rows 100 to 199 in ZoomBuffer2.
#include "zoom/quick_zoom.h"

#include "platform/pc.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {

std::array<std::uint16_t, kZoomBlockRows> ZoomRowOffset{};
bool ZoomRowsReady = false;

namespace {

// Fills the row table the first time a row is needed.
void MakeZoomRowsReady() {
  if (ZoomRowsReady) return;
  for (int i = 0; i < kZoomBlockRows; ++i) {
    ZoomRowOffset[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * kZoomRowBytes);
  }
  ZoomRowsReady = true;
}

// Row 0 to 199 of the doubled picture, writable.
std::uint8_t* ZoomRowStart(std::int16_t row) {
  MakeZoomRowsReady();
  if (row < kZoomBlockRows) return ZoomBuffer.data() + ZoomRowOffset[static_cast<std::size_t>(row)];
  return ZoomBuffer2.data() + ZoomRowOffset[static_cast<std::size_t>(row - kZoomBlockRows)];
}

}  // namespace

void PutZoomPixel(std::int16_t column, std::int16_t row, std::uint8_t colour) { ZoomRowStart(row)[column] = colour; }

const std::uint8_t* ZoomRow(std::int16_t row) { return ZoomRowStart(row); }

void BuildZoomBuffer() {
  for (std::int16_t y = 0; y < pc::kMcgaHeight; ++y) {
    // A waiting key is left for the picture loop; the zoom then computes
    // its views from the screen copy.
    if (pc::KeyAvailable()) {
      QuickZoom = false;
      return;
    }
    for (std::int16_t x = 0; x < pc::kMcgaWidth; ++x) {
      std::uint8_t colour = GetScreenPixel(x, y);
      PutZoomPixel(static_cast<std::int16_t>(2 * x), y, colour);
      PutZoomPixel(static_cast<std::int16_t>(2 * x + 1), y, colour);
    }
  }
}

void ResetZoomState() {
  ZoomRowOffset.fill(0);
  ZoomRowsReady = false;
}

}  // namespace rastron
