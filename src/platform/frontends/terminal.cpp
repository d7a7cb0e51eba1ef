// The terminal front-end (not built in yet).
#include "platform/frontends/frontends.h"

namespace rastron::pc {

std::unique_ptr<Frontend> MakeTerminalFrontend() { return nullptr; }

}  // namespace rastron::pc
