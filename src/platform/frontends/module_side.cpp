// The module's side of its table: each call passed to the front-end made
// by create, with no exception let out.
#include "platform/frontends/module_side.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace rastron::pc {
namespace {

// The pointer must come from an EndingFrontend* in create: a cast back from void* adjusts nothing,
// so one made from a derived class pointer could point at the wrong base.
EndingFrontend* Self(void* self) { return static_cast<EndingFrontend*>(self); }

// Copies text into out, cut to size bytes with the final zero.
void CopyText(std::string_view text, char* out, std::size_t size) {
  // With size 0 there is no room even for the zero, and size - 1 would wrap round to a huge
  // length.
  if (size == 0) return;
  // One byte is kept for the zero: 600 bytes of text into 512 copies 511 and ends at out[511].
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

void Destroy(void* self) noexcept { std::unique_ptr<EndingFrontend>(Self(self)).reset(); }

ModuleStatus Open(void* self, char* why, std::size_t why_size) noexcept {
  try {
    std::string reason;
    if (Self(self)->Open(reason)) return ModuleStatus::Done;
    CopyText(reason, why, why_size);
  } catch (...) {
    // CopyText allocates nothing, so the reason still gets out when memory has run out.
    CopyText("the front-end ran out of memory while opening", why, why_size);
  }
  return ModuleStatus::Failed;
}

// The table gives closing no status, so an exception is dropped here; let out of a noexcept
// function it would terminate the process.
void Close(void* self, const Display* display, const char* final_words, std::size_t length) noexcept {
  try {
    Self(self)->Close(*display, std::string_view(final_words, length));
  } catch (...) {
  }
}

bool HasVga(const void* self) noexcept { return static_cast<const EndingFrontend*>(self)->HasVga(); }

ModuleStatus Pump(void* self, const Display* display, KeyboardBuffer* keys, std::int32_t wait_ms) noexcept {
  try {
    Self(self)->Pump(*display, *keys, wait_ms);
  } catch (...) {
    return ModuleStatus::Failed;
  }
  // A closed window or a hang-up is no exception: the front-end records it through End, and it is
  // read once the call has returned.
  return Self(self)->Ending();
}

ModuleStatus AwaitKey(void* self, const Display* display, KeyboardBuffer* keys, std::int32_t wait_ms) noexcept {
  try {
    Self(self)->AwaitKey(*display, *keys, wait_ms);
  } catch (...) {
    return ModuleStatus::Failed;
  }
  return Self(self)->Ending();
}

std::int64_t Now(void* self) noexcept { return Self(self)->Now(); }

void Speaker(void* self, std::int32_t hertz) noexcept { Self(self)->Speaker(hertz); }

}  // namespace

// The entries follow the field order of FrontendModule. The three nulls are open_speaker,
// set_speaker and close_speaker; a null speaker makes ModuleFrontend sound the tones on demand.
// Only the pointer to name is kept, so its text must outlive the table.
FrontendModule FrontendTable(const char* name, void* (*create)() noexcept, bool sounds_itself) {
  return FrontendModule{kModuleInterfaceVersion,
                        sizeof(FrontendModule),
                        name,
                        create,
                        Destroy,
                        Open,
                        Close,
                        HasVga,
                        Pump,
                        Now,
                        sounds_itself ? Speaker : nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        AwaitKey};
}

}  // namespace rastron::pc
