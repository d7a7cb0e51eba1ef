// The window front-end and the speaker live in a module of their own, linked
// with SDL, that the program loads only when it opens a window or sounds a
// tone: the module's table (module_abi.h).
#pragma once

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The SDL module's table: the window front-end and the speaker alone (the
// window's tests use it linked in).
const FrontendModule& WindowModuleTable();

}  // namespace rastron::pc
