// A front-end module that is wrong in the way RASTRON_FAKE_MODULE says:
// older or newer than the program, a table of the wrong size, no table, or
// (built with FAKE_MODULE_WITHOUT_ENTRY) no entry at all.
#include <cstdlib>
#include <string_view>

#include "platform/frontends/module_abi.h"

#ifndef FAKE_MODULE_WITHOUT_ENTRY

namespace {

// The table handed out; only its version and size are ever read.
rastron::pc::FrontendModule Table{};

}  // namespace

extern "C" __attribute__((visibility("default"))) const rastron::pc::FrontendModule* rastron_module_entry(
    const rastron::pc::ModuleHost* /*host*/) noexcept {
  const char* setting = std::getenv("RASTRON_FAKE_MODULE");
  std::string_view how = setting != nullptr ? setting : "";
  if (how == "none") return nullptr;
  Table.version = rastron::pc::kModuleInterfaceVersion;
  Table.size = sizeof(Table);
  if (how == "older") Table.version -= 1;
  if (how == "newer") Table.version += 1;
  if (how == "short") Table.size -= sizeof(void*);
  return &Table;
}

#else

extern "C" __attribute__((visibility("default"))) int rastron_something_else() { return 0; }

#endif
