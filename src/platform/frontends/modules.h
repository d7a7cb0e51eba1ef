// The front-ends that need libraries of their own (the window and the
// speaker: SDL; the terminal: ncursesw and libchafa) are modules that the
// program loads only when a run uses them.
#pragma once

#include <string>
#include <vector>

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The modules' file names.
inline constexpr const char* kSdlModuleFile = "rastron-sdl.so";
inline constexpr const char* kTerminalModuleFile = "rastron-terminal.so";

// The directories searched for a module, in order: the one RASTRON_MODULE_DIR
// names alone, else the installed place (from the program's directory) and
// the program's own directory (the build tree), each with its final slash.
// Empty where the program cannot find itself.
std::vector<std::string> ModuleDirectories();

// Loads the module file and returns its table, checked against this program's
// version of the module interface; nothing, with the reason in why (the
// module's name, the places searched or the loader's own words), when it is
// missing, cannot be loaded, is no module or is of another version.
const FrontendModule* LoadModule(const char* file, std::string& why);

}  // namespace rastron::pc
