// Asking the terminal what it can do: kitty graphics, sixels, the size of a
// character cell in pixels.
#pragma once

#include <string_view>

namespace rastron::pc {

// What the terminal said of itself.
struct TerminalAnswer {
  bool kitty = false;
  bool sixel = false;
  int cell_width = 0;  // pixels, 0 when unknown
  int cell_height = 0;
  bool answered = false;  // the device attributes came back
};

// Reads the answers to the query out of the bytes the terminal sent.
TerminalAnswer ParseTerminalAnswer(std::string_view bytes);

// Sends the query on out_fd and reads the answer from in_fd (a terminal in
// its normal modes, which are put back), waiting at most timeout_ms.
TerminalAnswer QueryTerminal(int in_fd, int out_fd, int timeout_ms);

}  // namespace rastron::pc
