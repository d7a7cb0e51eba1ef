// The terminal front-end, loaded from its module when a run asks for it.
#include "platform/frontends/frontends.h"
#include "platform/frontends/modules.h"
#include "platform/frontends/terminal_module.h"

namespace rastron::pc {

std::unique_ptr<Frontend> MakeTerminalFrontend() {
  auto entry = reinterpret_cast<TerminalModuleEntry>(LoadModuleEntry(kTerminalModuleFile, kTerminalModuleEntryName));
  return entry != nullptr ? entry()() : nullptr;
}

}  // namespace rastron::pc
