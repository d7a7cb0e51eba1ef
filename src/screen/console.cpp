// The framed message box, and the message about a file.
#include "screen/console.h"

#include <array>

#include "platform/pc.h"
#include "screen/screen_text.h"
#include "state/state.h"

namespace rastron {

namespace {

// The longest text a framed box on the 80-column screen holds.
constexpr std::size_t kLongestBoxText = pc::kTextColumns - 2;
// What stands for the start of a name too long to be shown whole.
constexpr std::string_view kCutMark = "...";
// The row a file's message is framed on.
constexpr std::uint8_t kFileMessageRow = 12;
// Room for the screen text of any name a file can have.
constexpr std::size_t kNameCells = 1024;

void WriteRepeated(char c, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) pc::WriteChar(static_cast<std::uint8_t>(c));
}

}  // namespace

void ShowMessageBox(std::uint8_t column, std::uint8_t row, std::uint8_t text_colour, std::uint8_t background,
                    std::string_view text) {
  const char top_left = FrameChars[0], top_right = FrameChars[1], bottom_left = FrameChars[2];
  const char vertical = FrameChars[3], horizontal = FrameChars[4], bottom_right = FrameChars[5];
  text = text.substr(0, 255);
  pc::SetTextColor(text_colour);
  pc::SetTextBackground(background);
  pc::GotoXY(column, row);
  WriteRepeated(top_left, 1);
  WriteRepeated(horizontal, text.size());
  WriteRepeated(top_right, 1);
  pc::GotoXY(column, row + 1);
  WriteRepeated(vertical, 1);
  pc::WriteText(text);
  WriteRepeated(vertical, 1);
  pc::GotoXY(column, row + 2);
  WriteRepeated(bottom_left, 1);
  WriteRepeated(horizontal, text.size());
  WriteRepeated(bottom_right, 1);
}

void ShowFileMessage(std::string_view start, std::string_view name, std::string_view end) {
  std::array<char, kNameCells> cells{};
  std::string_view shown(cells.data(), ScreenTextOf(name, cells));
  std::array<char, kLongestBoxText> text{};
  std::size_t length = 0;
  auto append = [&](std::string_view part) {
    for (char c : part.substr(0, text.size() - length)) text[length++] = c;
  };
  const std::size_t room = kLongestBoxText - start.size() - end.size();
  append(start);
  if (shown.size() > room) {
    append(kCutMark);
    shown = shown.substr(shown.size() - (room - kCutMark.size()));
  }
  append(shown);
  append(end);
  ShowMessageBox(static_cast<std::uint8_t>((pc::kTextColumns - length) / 2), kFileMessageRow, kWhite, kRed,
                 std::string_view(text.data(), length));
}

}  // namespace rastron
