// The table of front-ends and the choice among them.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace rastron::pc {

// Each maker gives its front-end, or nothing when it is not built in.
std::unique_ptr<Frontend> MakeWindowFrontend();
std::unique_ptr<Frontend> MakeTerminalFrontend();
std::unique_ptr<Frontend> MakeHeadlessFrontend();

// The front-end named by RASTRON_FRONTEND, else the first of the table that
// suits this session and opens; it comes back open. Nothing, with the reason
// in why, when none does.
std::unique_ptr<Frontend> ChooseFrontend(std::string& why);

}  // namespace rastron::pc
