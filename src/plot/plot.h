// Plotter export: the set-up dialog, the pen matching and the HP-GL writer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/state.h"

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

// Asks for the pen count and plot mode; false when aborted, with the picture back.
bool PlotSetup();
// Creates the first plot file and matches the palette to the pens; false when
// the plot is abandoned.
bool MatchPens();
// Tells, for a while, that the plot file FileName cannot be created.
void ShowPlotFileError();
// Whether any colour of the picture's palette is drawn with pen.
bool PenUsed(std::uint8_t pen);
// Writes the picture pen by pen into the plot files and shows the pen order.
void WritePlot();

// The name of the first plot file of a picture or plot file name: its
// extension replaced by "RX1" (appended when it has none).
void MakeFirstPlotFileName(std::string& name);
// The name of plot file number index + 1 (index 0 to 6) from the previous one.
void MakeNextPlotFileName(std::string& name, int index);

// Puts the plot settings and the pen table back to their start values.
void ResetPlotState();

}  // namespace rastron
