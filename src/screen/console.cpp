// The framed message box.
#include "screen/console.h"

#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

namespace {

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

}  // namespace rastron
