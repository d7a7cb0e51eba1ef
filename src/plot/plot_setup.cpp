// The plot set-up dialog: the pen count and plot mode questions, the
// explanation, and the go-ahead or abort.
#include <algorithm>
#include <string_view>

#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"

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

// Shows the prompt and the setting on row `row`, and steps the setting on
// every key but Enter, from `last` back to `first`.
template <typename ShowSetting>
void AskSetting(int row, std::string_view prompt, std::uint8_t& setting, std::uint8_t first, std::uint8_t last,
                ShowSetting show) {
  std::uint8_t key = 0;
  do {
    pc::GotoXY(1, row);
    pc::SetTextColor(kYellow);
    pc::WriteText(prompt);
    pc::SetTextColor(kWhite);
    show(setting);
    key = pc::ReadKey();
    if (key != pc::keys::kEnter) ++setting;
    if (setting == last + 1) setting = first;
  } while (key != pc::keys::kEnter);
}

// The pen count on row 4, 1 to 8.
void AskPenCount() {
  AskSetting(4, "Number of pens that your plotter can hold...", PenCount, 1, kMaxPens,
             [](std::uint8_t pens) { pc::WriteNumber(pens); });
}

// The plot mode on row 6, by its name.
void AskPlotMode() {
  AskSetting(6, "Lines per Page...", PlotMode, 0, static_cast<std::uint8_t>(PlotModeNames.size() - 1),
             [](std::uint8_t mode) { pc::WriteText(PlotModeNames[mode]); });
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
  PlotOrder = SettingPlotOrder();
  PlotAreaWidth = pc::kMcgaWidth;
  PlotAreaHeight = pc::kMcgaHeight;
  SkipEmptyPens = false;
  PenStrokeStart.fill(0);
  PenPlaces.fill(PenPlace{});
  for (auto& row : PenMatch) row.fill(false);
}

}  // namespace rastron
