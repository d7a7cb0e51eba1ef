// Loading the SDL module, and the speaker that loads it at the
// first tone.
#include "platform/frontends/sdl_loader.h"

#include <cstdlib>
#include <string_view>

#include "platform/frontends/frontends.h"
#include "platform/frontends/modules.h"

namespace rastron::pc {
namespace {

// Whether the module was looked for, and what was found.
bool ModuleTried = false;
const SdlModule* Module = nullptr;

// The speaker of a front-end without SDL: not yet wanted, open, or silent
// for the rest of the run.
enum class SpeakerState { Untried, Open, Silent };
SpeakerState Speaker = SpeakerState::Untried;

}  // namespace

const SdlModule* LoadSdlModule() {
  if (ModuleTried) return Module;
  ModuleTried = true;
  auto entry = reinterpret_cast<SdlModuleEntry>(LoadModuleEntry(kSdlModuleFile, kSdlModuleEntryName));
  if (entry == nullptr) return nullptr;
  Module = entry();
  return Module;
}

bool SoundWanted() {
  const char* value = std::getenv("RASTRON_SOUND");
  return value == nullptr || std::string_view(value) != kSoundNames[1];
}

std::unique_ptr<Frontend> MakeWindowFrontend() {
  const SdlModule* module = LoadSdlModule();
  return module != nullptr ? module->make_window() : nullptr;
}

void SetSpeakerOnDemand(int hertz) {
  if (Speaker == SpeakerState::Untried && hertz != 0) {
    const SdlModule* module = SoundWanted() ? LoadSdlModule() : nullptr;
    Speaker = module != nullptr && module->open_speaker() ? SpeakerState::Open : SpeakerState::Silent;
  }
  if (Speaker == SpeakerState::Open) Module->set_speaker(hertz);
}

void CloseSpeakerOnDemand() {
  if (Speaker == SpeakerState::Open) Module->close_speaker();
  Speaker = SpeakerState::Untried;
}

}  // namespace rastron::pc
