// The plot set-up dialog: the pen count and plot mode questions, the
// explanation, and the go-ahead or abort.
#include <algorithm>

#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "screen/display.h"
#include "shell/state.h"

namespace rastron {

std::uint8_t PenCount = 6;
std::uint8_t PlotMode = 0;
bool DoubleStroke = false;
bool HalfPage = false;
bool QuarterPage = false;

namespace {

// The most pens a plotter can hold; one more wraps round to 1.
constexpr std::uint8_t kMaxPens = 8;

// What the export does, written under the questions from row 8; empty
// strings are bare line ends.
constexpr std::array<std::string_view, 12> kExplanation{
    "This program will create files of HP graphic language commands that",
    "can be sent to your plotter using the DOS print command. Gifname.RX?",
    "files will be created in the current directory and should be sent to",
    "the plotter in order. The number of files created depends on the",
    "number of pens that your plotter will hold. Fill your plotter in the",
    "order displayed after the plot is completed. Make a note of the pen ",
    "placement for future reference.",
    "",
    "To plot the GIF this program forces the display to eight colors. To",
    "obtain the best plot the colors may need to be adjusted first. I",
    "suggest viewing the GIF in eight colors (8 key) before plotting.",
    "",
};

// Shows the pen count on row 4 and steps it on every key but Enter.
void AskPenCount() {
  std::uint8_t key = 0;
  do {
    pc::GotoXY(1, 4);
    pc::SetTextColor(kYellow);
    pc::WriteText("Number of pens that your plotter can hold...");
    pc::SetTextColor(kWhite);
    pc::WriteNumber(PenCount);
    key = pc::ReadKey();
    if (key != pc::keys::kEnter) ++PenCount;
    if (PenCount == kMaxPens + 1) PenCount = 1;
  } while (key != pc::keys::kEnter);
}

// Shows the plot mode on row 6 and steps it on every key but Enter.
void AskPlotMode() {
  std::uint8_t key = 0;
  do {
    pc::GotoXY(1, 6);
    pc::SetTextColor(kYellow);
    pc::WriteText("Lines per Page...");
    pc::SetTextColor(kWhite);
    pc::WriteText(PlotModeNames[PlotMode]);
    key = pc::ReadKey();
    if (key != pc::keys::kEnter) ++PlotMode;
    if (PlotMode == PlotModeNames.size()) PlotMode = 0;
  } while (key != pc::keys::kEnter);
}

void WriteExplanation() {
  pc::SetTextColor(kYellow);
  pc::WriteLineBreak();
  pc::WriteLineBreak();
  for (std::string_view line : kExplanation) {
    pc::WriteText(line);
    pc::WriteLineBreak();
  }
}

void SetPlotModeFlags() {
  DoubleStroke = PlotMode == 1;
  HalfPage = PlotMode == 2;
  QuarterPage = PlotMode == 3;
}

}  // namespace

bool PlotSetup() {
  pc::RestoreCrtMode();
  // Only the text colour is set: the screen clears in the background in
  // force, which the pen-order boxes of a finished plot leave red.
  pc::SetTextColor(kYellow);
  pc::ClearScreen();
  pc::WriteLineBreak();
  pc::WriteText("Press ENTER to accept or ANY KEY to change...");
  pc::WriteLineBreak();
  AskPenCount();
  AskPlotMode();
  WriteExplanation();
  pc::GotoXY(1, 24);
  pc::WriteText("Press any key to begin plot... ESC key to abort...");
  const bool go_on = pc::ReadKey() != pc::keys::kEscape;
  if (!go_on) RestorePicture();
  SetPlotModeFlags();
  return go_on;
}

void AnswerPlotSetup(int pens, int mode) {
  PenCount = static_cast<std::uint8_t>(pens);
  PlotMode = static_cast<std::uint8_t>(mode);
  SetPlotModeFlags();
}

void ResetPlotState() {
  PenCount = 6;
  PlotMode = 0;
  DoubleStroke = HalfPage = QuarterPage = false;
  for (auto& row : PenMatch) row.fill(false);
}

}  // namespace rastron
