// Inside a module: the program's host table, kept for the module's calls.
#pragma once

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// Keeps host for the program's functions the module calls.
void KeepModuleHost(const ModuleHost* host);

}  // namespace rastron::pc
