// The terminal module's entry: hands the program the terminal front-end's
// maker.
#include "platform/frontends/terminal_module.h"

extern "C" __attribute__((visibility("default"))) auto RastronTerminalModule()
    -> std::unique_ptr<rastron::pc::Frontend> (*)() {
  return rastron::pc::MakeCursesTerminalFrontend;
}
