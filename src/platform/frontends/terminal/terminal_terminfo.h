// The terminal database: whether a terminal type will do, and its strings
// as the terminal takes them (padding done, never shown as text).
#pragma once

#include <string>

namespace rastron::pc {

// What the terminal database says of TERM.
enum class TerminalType { Usable, Unknown, CannotPlaceCursor };

// What the database says of TERM, and whether its colour numbers are 24-bit
// RGB values (the RGB capability, or the Tc that tmux's users add).
struct TerminalDescription {
  TerminalType type = TerminalType::Unknown;
  bool direct_colour = false;
  int colours = 0;  // the colours it names, 0 for none
};

// Looks TERM up on its own for the terminal on fd, before curses starts, so
// that a refusal leaves nothing of the database behind.
TerminalDescription CheckTerminalType(int fd);

// The type for curses of a terminal of type TERM that has answered that it
// has 256 colours where its description names fewer (xterm under TERM=xterm):
// TERM's own 256-colour variant where the database has one, else TERM.
std::string TypeWith256Colours(int fd);

// Appends the string capability named (sgr0, cnorm...) of the terminal that
// curses runs on; nothing when it has none.
void AppendCapability(std::string& out, const char* name);
// Appends the move of the cursor to row and column (0-based).
void AppendCursorMove(std::string& out, int row, int column);

}  // namespace rastron::pc
