// The report of a plot made from the command line: per file and per pen the
// strokes, lifts, travel and time, and the pens each load takes by slot, as
// aligned columns or as JSON.
#pragma once

#include <string>
#include <string_view>

namespace rastron {

// What the report is about besides the plot itself.
struct PlotReportFacts {
  // The name of the first plot file as messages show it; the others differ
  // in their last character.
  std::string first_file;
  // The speed the time is estimated at.
  double speed_mm_s = 0;
  // The pen order's line, in UTF-8.
  std::string pen_order;
};

// The pens the load of plot file index (0 for the first) takes, by slot:
// "pen 1 Black, pen 2 Red", or "no pens".
std::string PensOfLoad(int index);
// How many plot files the last plot wrote.
int PlotFileCount();

// The report of the last plot, lines ended by a line feed.
std::string PlotReportText(const PlotReportFacts& facts);
std::string PlotReportJson(const PlotReportFacts& facts);

}  // namespace rastron
