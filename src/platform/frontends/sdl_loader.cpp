// Loading the SDL module, and the speaker of another front-end, which loads
// it on a thread of its own from the first screen on.
#include "platform/frontends/sdl_loader.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/frontends/frontends.h"
#include "platform/frontends/module_frontend.h"
#include "platform/frontends/modules.h"
#include "platform/frontends/signal_free_thread.h"

namespace rastron::pc {
namespace {

// Whether the module was looked for, what was found, and why nothing was.
bool ModuleTried = false;
const FrontendModule* Module = nullptr;
std::string ModuleMissing;

// The speaker of a front-end without SDL: not yet wanted, being made ready
// on a thread of its own, open, or silent for the rest of the run.
enum class SpeakerState { Untried, Preparing, Open, Silent };
SpeakerState Speaker = SpeakerState::Untried;
// What the speaker was last switched to while it was being made ready.
int PendingHertz = 0;
// Guards Speaker and PendingHertz while the thread below runs.
std::mutex SpeakerLock;
// The thread that loads the module and opens the sound device while the
// first screens are shown.
std::jthread Preparing;

// Loads the module and opens the device, on whichever thread calls it.
bool OpenSpeakerDevice() {
  std::string why;
  const FrontendModule* module = SoundWanted() ? LoadSdlModule(why) : nullptr;
  return module != nullptr && module->open_speaker != nullptr && module->open_speaker();
}

// The preparing thread: once the device is open, a tone switched on
// meanwhile sounds from then on, to its end as the program times it.
void Prepare() {
  bool opened = OpenSpeakerDevice();
  std::lock_guard<std::mutex> lock(SpeakerLock);
  Speaker = opened ? SpeakerState::Open : SpeakerState::Silent;
  if (opened && PendingHertz != 0) Module->set_speaker(PendingHertz);
}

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

void PrepareSpeakerOnDemand() {
  std::lock_guard<std::mutex> lock(SpeakerLock);
  if (Speaker != SpeakerState::Untried) return;
  if (!SoundWanted()) {
    Speaker = SpeakerState::Silent;
    return;
  }
  if (Preparing.joinable()) Preparing.join();
  Speaker = SpeakerState::Preparing;
  PendingHertz = 0;
  Preparing = StartSignalFreeThread(Prepare);
}

void SetSpeakerOnDemand(int hertz) {
  if (hertz != 0) PrepareSpeakerOnDemand();
  std::lock_guard<std::mutex> lock(SpeakerLock);
  if (Speaker == SpeakerState::Preparing) PendingHertz = hertz;
  if (Speaker == SpeakerState::Open) Module->set_speaker(hertz);
}

bool SpeakerUntried() {
  std::lock_guard<std::mutex> lock(SpeakerLock);
  return Speaker == SpeakerState::Untried;
}

void CloseSpeakerOnDemand() {
  if (Preparing.joinable()) Preparing.join();
  if (Speaker == SpeakerState::Open) Module->close_speaker();
  Speaker = SpeakerState::Untried;
}

}  // namespace rastron::pc
