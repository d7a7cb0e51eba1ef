// What the plot shows when its files are written: the pen-order box, or the
// message that a plot file cannot be created.
#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "state/state.h"

namespace rastron {
namespace {

constexpr std::string_view kPenOrderNote = " Note The Pen Order and then Press Any Key ";
// The message about a plot file that cannot be created, around its name.
constexpr std::string_view kPlotFileErrorStart = " Plot File Error... ";
constexpr std::string_view kPlotFileErrorEnd = " cannot be created ";

// The column that centres text of that length on the screen.
std::uint8_t CentredColumn(std::string_view text) {
  return static_cast<std::uint8_t>((pc::kTextColumns - text.size()) / 2);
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
