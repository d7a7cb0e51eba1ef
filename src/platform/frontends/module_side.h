// A front-end inside a module, as the module's table serves it: a Frontend
// that ends the run by saying so rather than by throwing the program's end.
#pragma once

#include <string_view>

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

class EndingFrontend : public Frontend {
 public:
  // Running (Done) until the user closed the window or the terminal hung up.
  ModuleStatus Ending() const { return ending_; }
  // A front-end that leaves its tones to the program sounds none.
  void Speaker(int /*hertz*/) override {}

 protected:
  void End(ModuleStatus ending) { ending_ = ending; }
  bool Ended() const { return ending_ != ModuleStatus::Done; }

 private:
  ModuleStatus ending_ = ModuleStatus::Done;
};

// The table of a module's front-end called name, made by create (nothing
// when out of memory); sounds_itself: its Speaker sounds the tones, else the
// program does. The speaker alone is left out.
FrontendModule FrontendTable(const char* name, void* (*create)() noexcept, bool sounds_itself);

}  // namespace rastron::pc
