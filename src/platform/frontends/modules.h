// The front-ends that need libraries of their own (the window and the
// speaker: SDL; the terminal: ncursesw and libchafa) are modules that the
// program loads only when a run uses them.
#pragma once

namespace rastron::pc {

// The modules' file names.
inline constexpr const char* kSdlModuleFile = "rastron-sdl.so";
inline constexpr const char* kTerminalModuleFile = "rastron-terminal.so";
// Where the modules are installed, from the program's directory; in the
// build tree they lie beside the program.
inline constexpr const char* kInstalledModuleDirectory = "../lib/rastron/";

// Loads the module file and returns its function called entry; nothing when
// the module or its libraries are missing.
void* LoadModuleEntry(const char* file, const char* entry);

}  // namespace rastron::pc
