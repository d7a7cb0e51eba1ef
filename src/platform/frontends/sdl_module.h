// The window front-end and the speaker live in a module of their own, linked
// with SDL, that the program loads only when it opens a window or sounds a
// tone: what the module offers. The module uses the program's own functions
// (the renderer, the display's helpers, the sound setting), which the program
// exports.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace rastron::pc {

// What the module offers.
struct SdlModule {
  std::unique_ptr<Frontend> (*make_window)() = nullptr;
  // The speaker alone, for a front-end that draws without SDL: false, and
  // silence, where no sound library or device answers.
  bool (*open_speaker)() = nullptr;
  void (*set_speaker)(int hertz) = nullptr;
  void (*close_speaker)() = nullptr;
};

// The module's one exported function, found by this name.
using SdlModuleEntry = const SdlModule* (*)();
inline constexpr const char* kSdlModuleEntryName = "RastronSdlModule";

// The window front-end inside the module (the window's tests link it in).
std::unique_ptr<Frontend> MakeSdlWindowFrontend();

}  // namespace rastron::pc
