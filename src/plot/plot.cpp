// Plotter export (not built yet: the dialog is cancelled at once).
#include "plot/plot.h"

namespace rastron {

bool PlotSetup() { return false; }
bool MatchPens() { return false; }
void WritePlot() {}
void ResetPlotState() {}

}  // namespace rastron
