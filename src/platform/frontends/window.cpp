// The window front-end (not built in yet).
#include "platform/frontends/frontends.h"

namespace rastron::pc {

std::unique_ptr<Frontend> MakeWindowFrontend() { return nullptr; }

}  // namespace rastron::pc
