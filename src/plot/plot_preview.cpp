// The plot preview: each stroke drawn as the pen draws it, a line of the
// pen's width with round ends, in the order the pens come.
#include "plot/plot_preview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/pc.h"
#include "plot/plot_page.h"

namespace rastron {
namespace {

constexpr int kPreviewWidth = static_cast<int>(kPageWidthMm) * kPreviewDotsPerMm;
constexpr int kPreviewHeight = static_cast<int>(kPageHeightMm) * kPreviewDotsPerMm;

// The preview's dots: red, green, blue, row by row.
std::array<std::uint8_t, static_cast<std::size_t>(kPreviewWidth) * kPreviewHeight * 3> PreviewDots{};

// The distance, in millimetres, from the point (x, y) to the segment a to b.
double DistanceToSegment(double x, double y, PagePoint a, PagePoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// Inks every dot whose centre lies within half a pen's width of the stroke.
void DrawStroke(int pen, PagePoint a, PagePoint b) {
  constexpr double kRadius = kPenWidthMm / 2;
  const std::array<std::uint8_t, 3> ink = PenInk(pen);
  auto dot = [](double mm) { return static_cast<int>(std::floor(mm * kPreviewDotsPerMm)); };
  const int left = std::max(0, dot(std::min(a.x, b.x) - kRadius));
  const int right = std::min(kPreviewWidth - 1, dot(std::max(a.x, b.x) + kRadius));
  const int top = std::max(0, dot(std::min(a.y, b.y) - kRadius));
  const int bottom = std::min(kPreviewHeight - 1, dot(std::max(a.y, b.y) + kRadius));
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const double x = (column + 0.5) / kPreviewDotsPerMm;
      const double y = (row + 0.5) / kPreviewDotsPerMm;
      if (DistanceToSegment(x, y, a, b) > kRadius) continue;
      std::copy(ink.begin(), ink.end(),
                PreviewDots.begin() + (static_cast<std::ptrdiff_t>(row) * kPreviewWidth + column) * 3);
    }
  }
}

// Draws the strokes of every pen used on a white page.
void DrawPreview() {
  PreviewDots.fill(0xFF);
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (!PenUsed(static_cast<std::uint8_t>(pen))) continue;
    ForEachPageStroke(pen, [pen](PagePoint a, PagePoint b) { DrawStroke(pen, a, b); });
  }
}

}  // namespace

bool WritePlotPreview(std::string_view png_name, const pc::Directory& in) {
  DrawPreview();
  return pc::WritePngFile(png_name, kPreviewWidth, kPreviewHeight, PreviewDots, in);
}

bool WritePlotPreviewToStandardOutput() {
  DrawPreview();
  return pc::WritePngToStandardOutput(kPreviewWidth, kPreviewHeight, PreviewDots);
}

}  // namespace rastron
