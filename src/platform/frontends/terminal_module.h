// The terminal front-end is a module of its own, linked with ncursesw and
// libchafa, that the program loads only for a terminal run. The module uses
// the program's own functions (the renderer, the display's helpers, the
// speaker that loads SDL at the first tone), which the program exports.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace rastron::pc {

// The module's one exported function: it gives the maker of its front-end.
using TerminalModuleEntry = std::unique_ptr<Frontend> (*(*)())();
inline constexpr const char* kTerminalModuleEntryName = "RastronTerminalModule";

// The terminal front-end inside the module (the terminal's tests link it in).
std::unique_ptr<Frontend> MakeCursesTerminalFrontend();

}  // namespace rastron::pc
