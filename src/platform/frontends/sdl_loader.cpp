// Loading the SDL module, and the speaker that loads it at the
// first tone.
#include "platform/frontends/sdl_loader.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/frontends/frontends.h"
#include "platform/frontends/module_frontend.h"
#include "platform/frontends/modules.h"

namespace rastron::pc {
namespace {

// Whether the module was looked for, what was found, and why nothing was.
bool ModuleTried = false;
const FrontendModule* Module = nullptr;
std::string ModuleMissing;

// The speaker of a front-end without SDL: not yet wanted, open, or silent
// for the rest of the run.
enum class SpeakerState { Untried, Open, Silent };
SpeakerState Speaker = SpeakerState::Untried;

}  // namespace

const FrontendModule* LoadSdlModule(std::string& why) {
  if (!ModuleTried) Module = LoadModule(kSdlModuleFile, ModuleMissing);
  ModuleTried = true;
  if (Module == nullptr) why = ModuleMissing;
  return Module;
}

bool SoundWanted() {
  const char* value = std::getenv("RASTRON_SOUND");
  return value == nullptr || std::string_view(value) != kSoundNames[1];
}

std::unique_ptr<Frontend> MakeWindowFrontend(std::string& why) {
  const FrontendModule* module = LoadSdlModule(why);
  return module != nullptr ? MakeModuleFrontend(*module) : nullptr;
}

void SetSpeakerOnDemand(int hertz) {
  if (Speaker == SpeakerState::Untried && hertz != 0) {
    std::string why;
    const FrontendModule* module = SoundWanted() ? LoadSdlModule(why) : nullptr;
    bool opened = module != nullptr && module->open_speaker != nullptr && module->open_speaker();
    Speaker = opened ? SpeakerState::Open : SpeakerState::Silent;
  }
  if (Speaker == SpeakerState::Open) Module->set_speaker(hertz);
}

void CloseSpeakerOnDemand() {
  if (Speaker == SpeakerState::Open) Module->close_speaker();
  Speaker = SpeakerState::Untried;
}

}  // namespace rastron::pc
