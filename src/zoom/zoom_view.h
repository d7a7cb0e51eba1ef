// The zoom viewer: a part of the 256-colour picture enlarged 2, 4, 8 or 16
// times, moved over the picture with the digit and cursor keys.
#pragma once

#include <cstdint>

namespace rastron {

// Highest zoom level: 16 times.
constexpr std::int16_t kMaxZoomLevel = 4;
// The refusal of "+" at the highest level.
constexpr int kZoomRefusalHertz = 420;
constexpr int kZoomRefusalMs = 100;

// The viewer's key loop; returns with the picture back on the screen.
void ZoomView();
// Keeps the centre (x, y) inside the picture for the level, writing the
// clamped values back, then draws the view of that level; level 0 puts the
// picture back.
void DrawZoom(std::int16_t& x, std::int16_t& y, std::int16_t& level);
// The two-times view copied from the doubled picture; (x, y) must already
// lie within the level-1 limits.
void ShowQuickZoom(std::int16_t x, std::int16_t y);

}  // namespace rastron
