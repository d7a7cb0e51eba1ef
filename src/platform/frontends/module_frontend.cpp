// The program's side of a front-end module: the host table over the
// program's own functions, and the Frontend that calls the module's table.
#include "platform/frontends/module_frontend.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/frontends/sdl_loader.h"
#include "platform/pc.h"

namespace rastron::pc {
namespace {

// The exit status after the terminal went away, as after a hang-up signal.
constexpr int kHangUpStatus = 128 + SIGHUP;
// The longest reason a module gives for not opening.
constexpr std::size_t kReasonBytes = 512;

void HostRenderDisplay(const Display* display, Image* image, bool cursor_on) noexcept {
  RenderDisplay(*display, *image, cursor_on);
}

bool HostSameDisplay(const Display* a, const Display* b) noexcept { return SameDisplay(*a, *b); }

void HostCopyShown(Display* kept, const Display* display) noexcept { CopyShown(*kept, *display); }

std::uint32_t HostTextColourRgb(std::int32_t colour) noexcept { return TextColourRgb(colour); }

void HostPackRgb(const Image* image, std::uint8_t* rgb, std::size_t size) noexcept {
  PackRgb(*image, std::span(rgb, size));
}

// Why a module's picture file could not be written, for the end of the run.
std::string WriteFailure;

bool HostWriteRgbPng(const std::uint8_t* rgb, std::size_t size, std::int32_t width, std::int32_t height,
                     const char* path) noexcept {
  try {
    if (WriteRgbPng(std::span(rgb, size), width, height, path)) return true;
    WriteFailure = std::string("cannot write the window shot ") + path + ": " + std::string(FileFailureReason());
  } catch (...) {
  }
  return false;
}

std::size_t HostRgbPngInMemory(const std::uint8_t* rgb, std::size_t size, std::int32_t width, std::int32_t height,
                               std::uint8_t* out, std::size_t out_size) noexcept {
  try {
    return RgbPngInMemory(std::span(rgb, size), width, height, std::span(out, out_size));
  } catch (...) {
    return 0;
  }
}

std::size_t HostTextScreenPlain(const Display* display, char* out, std::size_t out_size) noexcept {
  try {
    std::string text = TextScreenPlain(*display);
    std::memcpy(out, text.data(), std::min(text.size(), out_size));
    return text.size();
  } catch (...) {
    return 0;
  }
}

bool HostSoundWanted() noexcept { return SoundWanted(); }

const ModuleHost kHost{kModuleInterfaceVersion, sizeof(ModuleHost), HostRenderDisplay, HostSameDisplay,
                       HostTextColourRgb,       HostPackRgb,        HostWriteRgbPng,   HostRgbPngInMemory,
                       HostTextScreenPlain,     HostSoundWanted,    HostCopyShown};

class ModuleFrontend final : public Frontend {
 public:
  ModuleFrontend(const FrontendModule& module, void* self) : module_(module), self_(self) {}
  ~ModuleFrontend() override {
    if (open_ && module_.speaker == nullptr) CloseSpeakerOnDemand();
    module_.destroy(self_);
  }
  ModuleFrontend(const ModuleFrontend&) = delete;
  ModuleFrontend& operator=(const ModuleFrontend&) = delete;

  bool Open(std::string& why) override {
    std::array<char, kReasonBytes> reason{};
    open_ = module_.open(self_, reason.data(), reason.size()) == ModuleStatus::Done;
    if (!open_) why = reason.data();
    return open_;
  }
  void Close(const Display& display, std::string_view final_words) override {
    if (module_.speaker == nullptr) CloseSpeakerOnDemand();
    module_.close(self_, &display, final_words.data(), final_words.size());
    open_ = false;
  }
  bool HasVga() const override { return module_.has_vga(self_); }
  void Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) override {
    // A module without a speaker of its own has the program's, made ready
    // the first time the program waits for the user: once the screen is
    // shown, while nothing else is done.
    if (module_.speaker == nullptr && wait_ms == kWaitForKey && keys.Empty() && SpeakerUntried()) {
      End(module_.pump(self_, &display, &keys, 0));
      // Keys typed already are what the wait was for.
      if (!keys.Empty()) return;
      PrepareSpeakerOnDemand();
    }
    End(module_.pump(self_, &display, &keys, wait_ms));
  }
  void AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) override {
    End(module_.await_key(self_, &display, &keys, wait_ms));
  }
  std::int64_t Now() override { return module_.now(self_); }
  std::string_view CloseFailure() const override { return WriteFailure; }
  void Speaker(int hertz) override {
    if (module_.speaker == nullptr) {
      SetSpeakerOnDemand(hertz);
    } else {
      module_.speaker(self_, hertz);
    }
  }

 private:
  // Turns the module's ending into the program's.
  void End(ModuleStatus status) {
    if (status == ModuleStatus::Done) return;
    if (status == ModuleStatus::Closed) Exit(0);
    if (status == ModuleStatus::HungUp) Exit(kHangUpStatus);
    // A file the module had written failed: CloseFailure tells which.
    if (!WriteFailure.empty()) Exit(1);
    throw ProgramExit{255, std::string("rastron: the ") + module_.name + " front-end failed\n"};
  }

  const FrontendModule& module_;
  void* self_;
  bool open_ = false;
};

}  // namespace

const ModuleHost& ProgramHost() { return kHost; }

std::unique_ptr<Frontend> MakeModuleFrontend(const FrontendModule& module) {
  void* self = module.create();
  if (self == nullptr) return nullptr;
  return std::make_unique<ModuleFrontend>(module, self);
}

}  // namespace rastron::pc
