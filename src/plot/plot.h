// Plotter export: the set-up dialog, the pen matching and the HP-GL writer.
#pragma once

namespace rastron {

// Asks for the pen count and plot mode; false when aborted, with the picture back.
bool PlotSetup();
// Creates the first plot file and matches the palette to the pens; false when
// the plot is abandoned.
bool MatchPens();
// Writes the picture pen by pen into the plot files and shows the pen order.
void WritePlot();

void ResetPlotState();

}  // namespace rastron
