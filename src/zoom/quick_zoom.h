// The horizontally doubled copy of the 256-colour picture, 640 by 200 bytes
// kept in two blocks of 100 rows, ready for the fast two-times zoom.
#pragma once

#include <array>
#include <cstdint>

namespace rastron {

// Width in bytes of a row of the doubled picture, and rows per zoom block.
constexpr int kZoomRowBytes = 640;
constexpr int kZoomBlockRows = 100;

// Start of each row within its zoom block: i * 640.
extern std::array<std::uint16_t, kZoomBlockRows> ZoomRowOffset;
// ZoomRowOffset has been filled; it is filled once and kept.
extern bool ZoomRowsReady;

// Stores one pixel of the doubled picture: column 0 to 639, row 0 to 199.
// The caller keeps to the bounds.
void PutZoomPixel(std::int16_t column, std::int16_t row, std::uint8_t colour);
// The 640 bytes of row 0 to 199 of the doubled picture.
const std::uint8_t* ZoomRow(std::int16_t row);

// Fills the doubled picture from the screen; a waiting key stops it and
// switches QuickZoom off.
void BuildZoomBuffer();

// Forgets the row table (tests).
void ResetZoomState();

}  // namespace rastron
