// Plotter export: the set-up dialog, the pen matching and the HP-GL writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

// The plotter's pens: black, blue, green, cyan, red, violet, yellow. White
// has no pen; it is left to the paper.
constexpr int kPenTotal = 7;

// The colour of each pen, on the 6-bit scale of the reduced palette.
constexpr std::array<RgbTriple, kPenTotal> PenColors{{
    {0, 0, 0},
    {0, 0, 63},
    {0, 63, 0},
    {0, 63, 63},
    {63, 0, 0},
    {63, 0, 63},
    {63, 63, 0},
}};
// The name of each pen, in the order the pens are plotted.
constexpr std::array<std::string_view, kPenTotal> PenColorNames{
    "Black", "Blue", "Green", "Cyan", "Red", "Violet", "Yellow",
};

// The four plot modes as the dialog shows them, 35 characters each.
constexpr std::array<std::string_view, 4> PlotModeNames{
    "Single Stroke 200 Lines - Full Page",
    "Double Stroke 400 Lines - Full Page",
    "Single Stroke 200 Lines - 1/2 Page ",
    "Single Stroke 200 Lines - 1/4 Page ",
};

// Number of pens the plotter holds, 1 to 8: one plot file per load of pens.
extern std::uint8_t PenCount;
// The chosen plot mode, an index into PlotModeNames.
extern std::uint8_t PlotMode;
// Plot mode 1: every pixel row is drawn twice, on a 400-line scale.
extern bool DoubleStroke;
// Plot mode 2: the page is turned and half of it is used.
extern bool HalfPage;
// Plot mode 3: a quarter of the page is used.
extern bool QuarterPage;

// PenMatch[p][c]: palette entry c has exactly the colour of pen p.
extern std::array<std::array<bool, 256>, kPenTotal> PenMatch;
// The picture of the plot being made, as MatchPens found it.
extern pc::FileIdentity PlottedPicture;

// How the set-up line of a plot mode scales the page: the plot's units span
// x_units across and y_units up the scaling area, which is turned by 90
// degrees (x up the page, y from its right edge to the left) when turned.
struct PlotScale {
  std::string_view set_up;
  int x_units = 0;
  int y_units = 0;
  bool turned = false;
};
// The scale the mode flags choose.
const PlotScale& CurrentPlotScale();

// A pen-down line of the plot from (x0, y) to (x1, y), in the plot's units;
// x1 is below x0 for a line drawn from right to left.
struct Stroke {
  int x0 = 0;
  int x1 = 0;
  int y = 0;
};

// The orders a pen's strokes can be drawn in: row by row from the left, as the
// picture is scanned; every other row from the right; or always the stroke
// whose start, at either end, is nearest to the pen.
enum class StrokeOrder { Rows, Serpentine, Nearest };
// The name of each order, as --order and RASTRON_PLOT_ORDER take it.
constexpr std::array<std::string_view, 3> kStrokeOrderNames{"rows", "serpentine", "nearest"};
// The order the strokes of the plot are drawn in.
extern StrokeOrder PlotOrder;
// The part of the screen copy that is plotted: columns 0 to PlotAreaWidth - 1
// of rows 0 to PlotAreaHeight - 1, the whole screen unless the plot is cropped.
extern int PlotAreaWidth;
extern int PlotAreaHeight;
// A pen is used only when some pixel of the plotted area is drawn with it,
// not already when a palette entry has its colour.
extern bool SkipEmptyPens;

// The most strokes a plot can have: every pixel a run of its own, drawn twice.
constexpr int kMostPlotStrokes = 2 * pc::kMcgaWidth * pc::kMcgaHeight;
// The strokes of the plot pen by pen, in the order they are drawn: those of
// pen p are PlotStrokes[PenStrokeStart[p]] to PlotStrokes[PenStrokeStart[p + 1] - 1].
extern std::array<Stroke, kMostPlotStrokes> PlotStrokes;
extern std::array<int, kPenTotal + 1> PenStrokeStart;
// Finds the strokes of every pen the palette has and puts them in PlotOrder,
// each pen beginning where the one before it ended (the first at 0, 0).
void OrderPlotStrokes();
// The order a name gives, or nothing for a name that is none.
std::optional<StrokeOrder> StrokeOrderNamed(std::string_view name);
// The order RASTRON_PLOT_ORDER asks for, rows when it is unset or empty.
StrokeOrder SettingPlotOrder();

// Where each pen of the last plot went: the plot file (0 for the first) and
// its slot there (1 to PenCount); file -1 for a pen not written.
struct PenPlace {
  int file = -1;
  int slot = 0;
};
extern std::array<PenPlace, kPenTotal> PenPlaces;

// Asks for the pen count and plot mode; false when aborted, with the picture back.
bool PlotSetup();
// Takes the dialog's answers without asking: pens 1 to 8 and mode 0 to 3
// (the caller keeps to them), with the mode flags set as the dialog sets them.
void AnswerPlotSetup(int pens, int mode);
// Matches every colour of the picture's palette to the pens (PenMatch).
void MatchPens();
// Tells, for a while, that the plot file FileName cannot be created.
void ShowPlotFileError();
// How many plot files the plot of the reduced palette takes, one for each
// load of PenCount pens, before any is written.
int PlotFilesNeeded();
// Whether the plot draws with pen: some colour of the picture's palette is
// drawn with it (and, with SkipEmptyPens, some pixel of the plotted area).
bool PenUsed(std::uint8_t pen);
// Whether any colour of the picture's palette is drawn with pen.
bool PenInPalette(std::uint8_t pen);
// Writes the plot files and then shows the pen order until a key is pressed,
// or tells that a plot file cannot be created.
void WritePlot();
// Creates the plot files, named after the picture, and writes the picture
// pen by pen into them, telling its progress on row 24, and builds the pen
// order's text; false when a plot file could not be created. The
// higher-numbered files of an earlier plot of the picture with more loads
// are removed, lest they be sent to the plotter with the new ones.
bool WritePlotFiles();
// The files the last WritePlotFiles removed: RemovedPlotFiles[i] for the
// file number i + 1.
extern std::array<bool, kPenTotal> RemovedPlotFiles;
// Puts into name the name of plot file number index + 1 (0 to 6) of the
// last plot.
void PlotFileNameAt(int index, std::string& name);
// Shows the pen order of the last plot in its box, with the note below it,
// and which earlier plot files it removed.
void ShowPenOrder();
// The text of the pen-order box of the last plot, in code page 437.
std::string_view PenOrderLine();
// Whether pen draws colour index c; indices beyond the colour table match no pen.
bool PenDraws(int pen, std::uint8_t c);
// The strokes a run of the pixels x0 to x1 - 1 of row y is drawn with: one,
// or two on the 400-line scale of the double stroke. Returns their count.
int StrokesOfRun(int x0, int x1, int y, std::array<Stroke, 2>& strokes);
// Calls visit(x0, x1, y) for each run of the pixels of the plotted area that
// pen draws, rows from the top, runs from the left: x0 to x1 - 1 of row y.
template <typename Visit>
void ForEachRunOfPen(int pen, Visit visit);

// The name of the first plot file of a picture or plot file name: its
// extension replaced by "RX1" (appended when it has none).
void MakeFirstPlotFileName(std::string& name);
// The name of plot file number index + 1 (index 0 to 6) from the previous one.
void MakeNextPlotFileName(std::string& name, int index);

// Puts the plot settings and the pen table back to their start values.
void ResetPlotState();

// The run finder is here so that its users draw the very runs of the files.
std::uint8_t SavedPixelForPlot(int x, int y);

template <typename Visit>
void ForEachRunOfPen(int pen, Visit visit) {
  for (int y = 0; y < PlotAreaHeight; ++y) {
    bool run_open = false;
    int run_start = 0;
    for (int x = 0; x < PlotAreaWidth; ++x) {
      const bool match = PenDraws(pen, SavedPixelForPlot(x, y));
      if (!run_open && match) {
        run_open = true;
        run_start = x;
      }
      if (run_open && !match) {
        visit(run_start, x, y);
        run_open = false;
      }
    }
    if (run_open) visit(run_start, PlotAreaWidth, y);
  }
}

}  // namespace rastron
