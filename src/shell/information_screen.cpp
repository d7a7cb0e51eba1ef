// The information screen: the frame with the file's name and the picture's
// sizes, then the key list, the quick zoom's box and the prompt, drawn in
// the order the screen is written.
#include "shell/information_screen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gif/fit_reduction.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "screen/screen_text.h"
#include "state/state.h"

namespace rastron {
namespace {

// Cells for the file name on row 2, from column 35 to the frame's side.
constexpr std::size_t kNameCells = 45;
// Enough spaces for a whole row of the text screen.
constexpr std::string_view kSpaces = "                                                                                ";

// The key list of the information screen: three rows of four cells.
constexpr std::array<std::array<std::string_view, 4>, 3> kKeyRows{{
    {"  (G)rey Scale       ", " (C)orrect       ", " (R)otate RGB    ", " (P)alette Cycle    "},
    {"  (+) Lighten        ", " (-) Darken      ", "*(E)dit Palette  ", "*(Z)oom             "},
    {" *(8) Colors         ", "*(D)raw to File  ", "                 ", " (ESC)ape Exit      "},
}};
// The left half block that separates the cells of a key row.
constexpr char kCellSeparator = static_cast<char>(0xDD);
constexpr std::string_view kQuickZoomOn = "        QUICK ZOOM ENABLED          ";
constexpr std::string_view kQuickZoomOff = " NOT ENOUGH MEMORY FOR QUICK ZOOM!  ";
constexpr std::string_view kPressAnyKey = "     Press any key to view GIF      ";
void WriteSpaces(int count) { pc::WriteText(kSpaces.substr(0, static_cast<std::size_t>(std::clamp(count, 0, 80)))); }

// The file name in code page 437, shortened to its cells and padded to fill
// them, so that the frame's side stays at column 80 and no byte of the name
// reaches the screen as a control code.
void WriteFramedName() {
  std::array<char, kNameCells> cells{};
  std::size_t used = ShortenedScreenTextOf(FileName, cells);
  pc::WriteText({cells.data(), used});
  WriteSpaces(static_cast<int>(kNameCells - used));
}

// Row 3, blank for a picture shown at its own size, tells the size a reduced
// picture is shown at.
void WriteReducedRow() {
  if (!PictureReduced) {
    WriteSpaces(78);
    return;
  }
  WriteSpaces(19);
  pc::WriteText("Reduced to ");
  pc::WriteNumber(ReducedWidth, 3);
  pc::WriteText(" x ");
  pc::WriteNumber(ReducedHeight, 3);
  pc::WriteText(" to fit the screen");
  WriteSpaces(21);
}

// The digits of a size beyond the three its field holds.
int ExtraDigits(int size) {
  int digits = 1;
  for (int rest = size; rest >= 10; rest /= 10) ++digits;
  return std::max(digits - 3, 0);
}

void FramedRow(std::string_view inside) {
  pc::WriteText(BoxSide);
  pc::WriteText(inside);
  pc::WriteText(BoxSide);
}

void BlankFramedRow() {
  constexpr std::string_view kBlank78 =
      "                                                                              ";
  FramedRow(kBlank78);
}

void KeyRow(const std::array<std::string_view, 4>& cells) {
  pc::WriteText(BoxSide);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) pc::WriteChar(static_cast<std::uint8_t>(kCellSeparator));
    pc::WriteText(cells[i]);
  }
  pc::WriteText(BoxSide);
}

void LineBreaks(int count) {
  for (int i = 0; i < count; ++i) pc::WriteLineBreak();
}
}  // namespace

void DrawNameRows() {
  pc::SetTextColor(kYellow);
  pc::SetTextBackground(kBlack);
  pc::WriteText(BoxTopLine);
  pc::WriteText(BoxSide);
  WriteSpaces(33);
  WriteFramedName();
  pc::WriteText(BoxSide);
}

// Row 4: the picture's own size. Digits beyond the three of a number's field
// take their room from the padding, so that the frame stays whole.
void DrawSizeRows() {
  pc::SetTextColor(kYellow);
  pc::SetTextBackground(kBlack);
  pc::WriteText(BoxSide);
  WriteReducedRow();
  pc::WriteText(BoxSide);
  pc::WriteText(BoxSide);
  WriteSpaces(19);
  pc::WriteText("Image Size is ");
  pc::WriteNumber(ImageWidth, 3);
  pc::WriteText(" x ");
  pc::WriteNumber(ImageHeight, 3);
  pc::WriteText(" in ");
  pc::WriteNumber(ColorCount, 3);
  pc::WriteText(" colors");
  WriteSpaces(22 - ExtraDigits(ImageWidth) - ExtraDigits(ImageHeight));
  pc::WriteText(BoxSide);
  pc::WriteText(BoxBottomLine);
}

void DrawInformationScreenRest() {
  LineBreaks(1);
  pc::WriteText(BoxTopLine);
  BlankFramedRow();
  FramedRow("                          - USE KEYS AS FOLLOWS -                             ");
  BlankFramedRow();
  for (const auto& row : kKeyRows) KeyRow(row);
  BlankFramedRow();
  FramedRow("                  * Functions only on 320 x 200  MCGA screens.                ");
  pc::WriteText(BoxBottomLine);
  LineBreaks(2);
  if (McgaMode) ShowMessageBox(22, 17, kYellow, kBlack, QuickZoom ? kQuickZoomOn : kQuickZoomOff);
  LineBreaks(1);
  ShowMessageBox(22, 21, kYellow, kBlack, kPressAnyKey);
  pc::SetTextColor(kWhite);
}

}  // namespace rastron
