// What a plot asks of the plotter: each pen's strokes, lifts and travel on
// the page, and the time they take at a given pen speed.
#pragma once

#include <array>

#include "plot/plot.h"

namespace rastron {

// A plotter of the desk of the time moves its pen at this speed, up or down.
constexpr double kDefaultPenSpeedMmPerS = 380;
// The time a pen lift takes, with the drop of the pen that follows it.
constexpr double kPenLiftSeconds = 0.06;

// The work of one pen, or of several added up.
struct PenFigures {
  int strokes = 0;
  int lifts = 0;
  // Millimetres the pen travels on the page, drawing and in the air.
  double down_mm = 0;
  double up_mm = 0;
  PenFigures& operator+=(const PenFigures& other);
  // The time it takes: the travel at speed_mm_s, straight from point to
  // point, and kPenLiftSeconds for each lift.
  double Seconds(double speed_mm_s) const;
};

// The figures of each pen of the last plot, its strokes in their order: the
// pen-up travel of a pen counts from where the pen before it ended (the
// first from the plot's origin) to each of its strokes.
std::array<PenFigures, kPenTotal> MeasurePlot();

}  // namespace rastron
