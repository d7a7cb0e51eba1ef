// What the plot shows when its files are written: the pen-order box with
// the earlier plot files removed, or the message that a plot file cannot be
// created.
#include <string>

#include "platform/pc.h"
#include "plot/fixed_line.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "state/state.h"

namespace rastron {
namespace {

constexpr std::string_view kPenOrderNote = " Note The Pen Order and then Press Any Key ";
// The message about a plot file that cannot be created, around its name.
constexpr std::string_view kPlotFileErrorStart = " Plot File Error... ";
constexpr std::string_view kPlotFileErrorEnd = " cannot be created ";

// The box that tells of the earlier plot files removed, before their names;
// the longest end of a name it shows.
constexpr std::string_view kRemovedStart = " Earlier Plot Files Removed... ";
constexpr std::size_t kLongestShownName = 40;

// The column that centres text of that length on the screen.
std::uint8_t CentredColumn(std::string_view text) {
  return static_cast<std::uint8_t>((pc::kTextColumns - text.size()) / 2);
}

// Tells which earlier plot files were removed: the first and the number of
// the last, "SUNSET.RX2 - RX7".
void ShowRemovedPlotFiles() {
  int first = -1, last = -1;
  for (int index = 0; index < kPenTotal; ++index) {
    if (!RemovedPlotFiles[static_cast<std::size_t>(index)]) continue;
    if (first < 0) first = index;
    last = index;
  }
  if (first < 0) return;
  FixedLine text;
  std::string first_name, last_name;
  PlotFileNameAt(first, first_name);
  PlotFileNameAt(last, last_name);
  text << kRemovedStart
       << std::string_view(first_name)
              .substr(first_name.size() > kLongestShownName ? first_name.size() - kLongestShownName : 0);
  if (last != first) text << " - " << std::string_view(last_name).substr(last_name.size() - 3);
  text << " ";
  ShowMessageBox(CentredColumn(text.Text()), 17, kWhite, kRed, text.Text());
}

}  // namespace

void ShowPlotFileError() {
  ShowFileMessage(kPlotFileErrorStart, FileName, kPlotFileErrorEnd);
  pc::Wait(kMessageMs);
}

void ShowPenOrder() {
  const std::string_view text = PenOrderLine();
  ShowMessageBox(CentredColumn(text), 12, kWhite, kRed, text);
  ShowMessageBox(CentredColumn(kPenOrderNote), 14, kWhite, kRed, kPenOrderNote);
  ShowRemovedPlotFiles();
}

void WritePlot() {
  // A plot file that cannot be created ends the plot, with a word.
  if (!WritePlotFiles()) {
    ShowPlotFileError();
    return;
  }
  ShowPenOrder();
  pc::ReadKey();
}

}  // namespace rastron
