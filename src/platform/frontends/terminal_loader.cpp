// The terminal front-end, loaded from its module when a run asks for it.
#include "platform/frontends/frontends.h"
#include "platform/frontends/module_frontend.h"
#include "platform/frontends/modules.h"

namespace rastron::pc {

std::unique_ptr<Frontend> MakeTerminalFrontend(std::string& why) {
  const FrontendModule* module = LoadModule(kTerminalModuleFile, why);
  return module != nullptr ? MakeModuleFrontend(*module) : nullptr;
}

}  // namespace rastron::pc
