// The terminal module's entry: keeps the program's table and gives the
// terminal front-end's.
#include "platform/frontends/terminal_module.h"

#include "platform/frontends/module_host.h"

extern "C" __attribute__((visibility("default"))) const rastron::pc::FrontendModule* rastron_module_entry(
    const rastron::pc::ModuleHost* host) noexcept {
  rastron::pc::KeepModuleHost(host);
  return &rastron::pc::TerminalModuleTable();
}
