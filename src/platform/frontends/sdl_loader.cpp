// Finding and loading the SDL module, and the speaker that loads it at the
// first tone.
#include "platform/frontends/sdl_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/frontends/frontends.h"

namespace rastron::pc {
namespace {

// Whether the module was looked for, and what was found.
bool ModuleTried = false;
const SdlModule* Module = nullptr;

// The speaker of a front-end without SDL: not yet wanted, open, or silent
// for the rest of the run.
enum class SpeakerState { Untried, Open, Silent };
SpeakerState Speaker = SpeakerState::Untried;

// The directory of the running program, with its final slash.
std::string ProgramDirectory() {
  std::array<char, 4096> path{};
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string directory(path.data(), static_cast<std::size_t>(n));
  return directory.substr(0, directory.rfind('/') + 1);
}

// The module where it is installed, else beside the program (the build tree).
void* OpenModuleFile() {
  std::string directory = ProgramDirectory();
  if (directory.empty()) return nullptr;
  for (const char* place : {kSdlModuleInstalled, kSdlModuleFile}) {
    std::string path = directory + place;
    if (access(path.c_str(), R_OK) != 0) continue;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

}  // namespace

const SdlModule* LoadSdlModule() {
  if (ModuleTried) return Module;
  ModuleTried = true;
  void* handle = OpenModuleFile();
  if (handle == nullptr) return nullptr;
  auto entry = reinterpret_cast<SdlModuleEntry>(dlsym(handle, kSdlModuleEntryName));
  if (entry == nullptr) return nullptr;
  SdlModuleHost host;
  host.render = RenderDisplay;
  host.sound = SoundWanted();
  Module = entry(&host);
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
