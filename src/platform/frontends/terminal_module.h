// The terminal front-end is a module of its own, linked with ncursesw and
// libchafa, that the program loads only for a terminal run: the module's
// table (module_abi.h). The program sounds the terminal's tones itself,
// through the SDL module loaded at the first.
#pragma once

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The terminal module's table (the terminal's tests use it linked in).
const FrontendModule& TerminalModuleTable();

}  // namespace rastron::pc
