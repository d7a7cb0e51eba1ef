// The SDL module's entry: keeps the program's table and gives the window
// front-end and the speaker, with SDL's own messages kept off the terminal.
#include "platform/frontends/sdl_module.h"

#include <SDL.h>

#include "platform/frontends/module_host.h"

namespace {

// SDL's log goes nowhere: a message written while the terminal front-end has
// the screen would break it, and in a window session it would land in the
// user's shell.
void DiscardLogMessage(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/, const char* /*message*/) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) const rastron::pc::FrontendModule* rastron_module_entry(
    const rastron::pc::ModuleHost* host) noexcept {
  rastron::pc::KeepModuleHost(host);
  SDL_LogSetOutputFunction(DiscardLogMessage, nullptr);
  return &rastron::pc::WindowModuleTable();
}
