// Terminal type checks and terminfo strings written through tputs.
#include "platform/frontends/terminal/terminal_terminfo.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace rastron::pc {
namespace {

// Where tputs hands its bytes, one at a time.
std::string* TputsTarget = nullptr;

int AppendToTarget(int c) {
  TputsTarget->push_back(static_cast<char>(c));
  return c;
}

bool Present(const char* string) { return string != nullptr && string != reinterpret_cast<char*>(-1); }

// Appends a terminfo string with its padding turned into what tputs makes
// of it for this terminal (pad characters or nothing).
void AppendThroughTputs(std::string& out, const char* string) {
  if (!Present(string)) return;
  TputsTarget = &out;
  tputs(string, 1, AppendToTarget);
  TputsTarget = nullptr;
}

}  // namespace

TerminalDescription CheckTerminalType(int fd) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) return {};
  TerminalDescription description;
  description.type = Present(tigetstr("cup")) ? TerminalType::Usable : TerminalType::CannotPlaceCursor;
  description.direct_colour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  description.colours = std::max(tigetnum("colors"), 0);
  del_curterm(cur_term);
  return description;
}

std::string TypeWith256Colours(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return {};
  std::string variant = std::string(term) + "-256color";
  int status = 0;
  if (setupterm(variant.c_str(), fd, &status) != OK) return term;
  const bool usable = tigetnum("colors") >= 256 && Present(tigetstr("cup"));
  del_curterm(cur_term);
  return usable ? variant : term;
}

void AppendCapability(std::string& out, const char* name) { AppendThroughTputs(out, tigetstr(name)); }

void AppendCursorMove(std::string& out, int row, int column) {
  const char* move = tigetstr("cup");
  if (Present(move)) AppendThroughTputs(out, tiparm(move, row, column));
}

}  // namespace rastron::pc
