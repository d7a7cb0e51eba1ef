// A plot made from the command line, without the screen: the picture loaded
// as for viewing, the dialog's two questions answered from the options, the
// plot files written as the dialog writes them, and a preview and an SVG file
// when asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plot/plot.h"
#include "plot/plot_figures.h"
#include "shell/plot_send.h"

namespace rastron {

// The preview's name that stands for standard output.
constexpr std::string_view kStandardOutputName = "-";

// The plot asked for.
struct PlotRequest {
  // The picture file as named on the command line.
  std::string picture;
  // The dialog's answers: pens the plotter holds, 1 to 8, and the plot mode,
  // 0 to 3; the dialog's first values unless asked otherwise.
  int pens = 6;
  int mode = 0;
  // A PNG file to draw the plot into (kStandardOutputName: standard
  // output), or empty.
  std::string preview;
  // An SVG file of the plot beside the plot files.
  bool svg = false;
  // The order of the strokes, or RASTRON_PLOT_ORDER's when not asked.
  std::optional<StrokeOrder> order;
  // Only the picture's own area is plotted, not the whole screen.
  bool crop = false;
  // Pens no pixel is drawn with take no slot.
  bool skip_empty_pens = false;
  // The directory the plot files, the preview and the SVG file go into,
  // empty for the picture's (the preview's name then leads from the
  // directory the program started in).
  std::string output;
  // A report of the plot after the pen order: none, in columns, or as JSON
  // (which then stands alone on standard output, the pen order in it).
  enum class Report { None, Columns, Json };
  Report report = Report::None;
  // The pen speed the report's times are estimated at.
  double speed = kDefaultPenSpeedMmPerS;
  // The plotter the plot files are sent to once written, if any.
  SendRequest send;
};

// Exit statuses of a plot that cannot be made (2 is a wrong command line).
constexpr int kPictureUnreadable = 3;
constexpr int kPictureTooLarge = 4;
constexpr int kPlotNotWritten = 5;
constexpr int kNoScreenCopy = 6;

// What the plot came to: the exit status, the one-line message of a failure
// (without the program's name), and the pen order's text in code page 437.
struct PlotOutcome {
  int status = 0;
  std::string message;
  std::string pen_order;
};

// The plot the command line asked for, and what it came to.
extern PlotRequest ThePlotRequest;
extern PlotOutcome ThePlotOutcome;

// The program for a plot without the screen: makes ThePlotRequest's plot and
// sets ThePlotOutcome; returns the exit status.
int PlotCommandMain();
// The outcome of a run that a write error (run-time error 101) ended.
void NoteWriteError();

// Makes the plot on a PC that shows nothing: the pen order on standard
// output, or one line on standard error. Returns the exit status.
int RunPlotCommand(const PlotRequest& request);

}  // namespace rastron
