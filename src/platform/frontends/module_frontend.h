// The program's side of a front-end module: its functions offered to the
// module, and a Frontend over the module's table.
#pragma once

#include <memory>

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The program's table for the modules.
const ModuleHost& ProgramHost();

// The module's front-end, made through its table; nothing when it cannot be
// made. The module's endings become the program's: a closed window ends the
// run with status 0, a terminal that hung up as the hang-up signal would.
std::unique_ptr<Frontend> MakeModuleFrontend(const FrontendModule& module);

}  // namespace rastron::pc
