// Inside tmux: what the tmux server tells of the pane the program runs in and
// of the terminal its client sits in, and kitty graphics passed through it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rastron::pc {

// The server's answer.
struct TmuxFacts {
  bool answered = false;
  // The terminal type of the client's terminal (xterm-kitty, for one).
  std::array<char, 64> client_terminal{};
  bool client_rgb = false;   // the client's terminal shows 24-bit colour
  bool passthrough = false;  // allow-passthrough is on for the pane
  // Where the pane stands in the client's terminal, in cells (below the
  // status lines where they are at the top).
  int pane_left = 0;
  int pane_top = 0;
  std::string_view ClientTerminal() const { return client_terminal.data(); }
};

// The format the server is asked to fill in, and the reading of its answer.
extern const char* const kTmuxFormat;
TmuxFacts ParseTmuxAnswer(std::string_view line);

// Runs tmux display-message for the pane in $TMUX_PANE; nothing known when
// tmux does not answer within timeout_ms.
TmuxFacts AskTmux(int timeout_ms);

// Appends bytes for the client's terminal wrapped so that tmux passes them
// on untouched.
void AppendPassedThrough(std::string& out, std::string_view bytes);

}  // namespace rastron::pc
