// The SDL module's entry: hands the program the window front-end and the
// speaker, and keeps SDL's own messages off the terminal.
#include "platform/frontends/sdl_module.h"

#include <SDL.h>

#include "platform/frontends/window/sdl_speaker.h"

namespace rastron::pc {
namespace {

// SDL's log goes nowhere: a message written while the terminal front-end has
// the screen would break it, and in a window session it would land in the
// user's shell.
void DiscardLogMessage(void* /*user*/, int /*category*/, SDL_LogPriority /*priority*/, const char* /*message*/) {}

// The speaker for a front-end that draws without SDL: the signals stay that
// front-end's, SDL must not take them for its own events.
bool OpenSpeakerAlone() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return OpenSpeaker();
}

const SdlModule kModule{MakeSdlWindowFrontend, OpenSpeakerAlone, SetSpeaker, CloseSpeaker};

}  // namespace

}  // namespace rastron::pc

extern "C" __attribute__((visibility("default"))) const rastron::pc::SdlModule* RastronSdlModule() {
  SDL_LogSetOutputFunction(rastron::pc::DiscardLogMessage, nullptr);
  return &rastron::pc::kModule;
}
