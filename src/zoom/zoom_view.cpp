// The zoom viewer: its key loop, the clamp of the window and the drawing of
// the enlarged views, computed from the screen copy or, at two times, copied
// from the doubled picture.
#include "zoom/zoom_view.h"

#include <algorithm>
#include <array>

#include "platform/pc.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"
#include "zoom/quick_zoom.h"

namespace rastron {
namespace {

constexpr std::int16_t kStartX = 160;
constexpr std::int16_t kStartY = 100;
constexpr std::int16_t kStartLevel = 1;
constexpr int kWidth = pc::kMcgaWidth;
constexpr int kHeight = pc::kMcgaHeight;

// A key that moves the window: by a step, or to a corner of the picture.
struct ZoomMove {
  std::uint8_t code;
  bool to_corner;
  std::int16_t x;
  std::int16_t y;
};

// The digit keys of the numeric keypad move by 40 picture pixels.
constexpr std::array<ZoomMove, 4> kDigitMoves{{
    {'8', false, 0, -40},
    {'2', false, 0, 40},
    {'4', false, -40, 0},
    {'6', false, 40, 0},
}};

// The cursor keys (second codes of extended keys): arrows move by 4, Home,
// Page Up, End and Page Down go to the corners.
constexpr std::array<ZoomMove, 8> kCursorMoves{{
    {pc::keys::kHome, true, 0, 0},
    {pc::keys::kUp, false, 0, -4},
    {pc::keys::kPageUp, true, 320, 0},
    {pc::keys::kLeft, false, -4, 0},
    {pc::keys::kRight, false, 4, 0},
    {pc::keys::kEnd, true, 0, 200},
    {pc::keys::kDown, false, 0, 4},
    {pc::keys::kPageDown, true, 320, 200},
}};

// Applies the move of this code, if it has one, and redraws.
template <std::size_t N>
void MoveWindow(const std::array<ZoomMove, N>& moves, std::uint8_t code, std::int16_t& x, std::int16_t& y,
                std::int16_t& level) {
  const auto* move = std::find_if(moves.begin(), moves.end(), [code](const ZoomMove& m) { return m.code == code; });
  if (move == moves.end()) return;
  x = static_cast<std::int16_t>(move->to_corner ? move->x : x + move->x);
  y = static_cast<std::int16_t>(move->to_corner ? move->y : y + move->y);
  DrawZoom(x, y, level);
}

void ActOnKey(std::uint8_t code, std::int16_t& x, std::int16_t& y, std::int16_t& level) {
  if (code == '+') {
    if (level < kMaxZoomLevel) {
      ++level;
      DrawZoom(x, y, level);
    } else {
      SoundFor(kZoomRefusalHertz, kZoomRefusalMs);
    }
  } else if (code == '-') {
    --level;
    DrawZoom(x, y, level);
  } else {
    MoveWindow(kDigitMoves, code, x, y, level);
  }
}

// Paints the m by m square at (left, top) in one colour, leaving out what
// falls beyond the screen.
void PaintSquare(int left, int top, int m, std::uint8_t colour) {
  const int bottom = std::min(top + m, kHeight);
  const int right = std::min(left + m, kWidth);
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      PutScreenPixel(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), colour);
    }
  }
}

// The view of a level computed from the screen copy, column by column: the
// window's top left picture pixel is (left, top). At levels 3 and 4 with the
// centre at its lowest, the window's last row lies one below the picture; the
// picture's last row is shown there again.
void DrawComputedView(int left, int top, std::int16_t level) {
  const int m = 1 << level;
  const int columns = kWidth / m;
  const int rows = (kHeight + m - 1) / m;
  for (int sx = 0; sx < columns; ++sx) {
    for (int sy = 0; sy < rows; ++sy) {
      const int row = std::min(top + sy, kHeight - 1);
      const std::uint8_t colour = GetSavedPixel(static_cast<std::int16_t>(left + sx), static_cast<std::int16_t>(row));
      PaintSquare(sx * m, sy * m, m, colour);
    }
  }
}

}  // namespace

void ZoomView() {
  std::int16_t x = kStartX;
  std::int16_t y = kStartY;
  std::int16_t level = kStartLevel;
  DrawZoom(x, y, level);
  std::uint8_t code = 0;
  do {
    code = UpCase(pc::ReadKey());
    if (code == pc::keys::kExtended) {
      code = UpCase(pc::ReadKey());
      MoveWindow(kCursorMoves, code, x, y, level);
    } else {
      ActOnKey(code, x, y, level);
    }
  } while (code != 'Z' && code != pc::keys::kEscape && level != 0);
  level = 0;
  DrawZoom(x, y, level);
}

void DrawZoom(std::int16_t& x, std::int16_t& y, std::int16_t& level) {
  const int half_width = kWidth >> (level + 1);
  const int half_height = kHeight >> (level + 1);
  x = static_cast<std::int16_t>(std::clamp<int>(x, half_width, kWidth - half_width));
  y = static_cast<std::int16_t>(std::clamp<int>(y, half_height, kHeight - half_height));
  if (level <= 0) {
    RestoreScreen();
    return;
  }
  if (level == 1 && QuickZoom) {
    ShowQuickZoom(x, y);
    return;
  }
  DrawComputedView(x - half_width, y - half_height, level);
}

void ShowQuickZoom(std::int16_t x, std::int16_t y) {
  constexpr int kViewRows = kHeight / 2;
  auto video = pc::VideoMemory();
  for (int i = 0; i < kViewRows; ++i) {
    const std::uint8_t* source = ZoomRow(static_cast<std::int16_t>(y - kViewRows / 2 + i)) + (2 * x - kWidth / 2);
    std::copy_n(source, kWidth, video.begin() + ScreenRowOffset[static_cast<std::size_t>(2 * i)]);
    std::copy_n(source, kWidth, video.begin() + ScreenRowOffset[static_cast<std::size_t>(2 * i + 1)]);
  }
}

}  // namespace rastron
