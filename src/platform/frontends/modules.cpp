// Finding and loading the program's modules, and saying why one would not.
#include "platform/frontends/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/frontends/module_frontend.h"

namespace rastron::pc {
namespace {

// Where the modules are installed, from the program's directory: the build
// setting RASTRON_MODULE_DIR, made relative to the programs' directory.
constexpr const char* kInstalledModuleDirectory = RASTRON_INSTALLED_MODULES;

// The directory of the running program, with its final slash.
std::string ProgramDirectory() {
  std::array<char, 4096> path{};
  // readlink adds no final zero, so the length comes from n alone.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string directory(path.data(), static_cast<std::size_t>(n));
  // "/usr/bin/x" has its last slash at 8, so the first 9 characters, "/usr/bin/", are kept.
  return directory.substr(0, directory.rfind('/') + 1);
}

// A directory as a message shows it: without "..", without controls.
std::string Shown(const std::string& directory) {
  // The path is tidied as text only, without looking at the disk, so this works for places that do
  // not exist.
  return WithoutControls(std::filesystem::path(directory).lexically_normal().string());
}

std::string Joined(const std::vector<std::string>& directories) {
  std::string text;
  for (const std::string& directory : directories) text += (text.empty() ? "" : ", ") + Shown(directory);
  return text;
}

std::string LoaderError() {
  // dlerror clears its message as it gives it, so it is called once and the result kept. A null
  // must not reach a string.
  const char* error = dlerror();
  return WithoutControls(error != nullptr ? error : "no reason given");
}

// The module at place, loaded and its table checked.
const FrontendModule* OpenModule(const std::string& place, std::string& why) {
  // RTLD_NOW resolves the module's functions at once, so a missing one fails here with a reason
  // and not in the middle of a run. RTLD_LOCAL keeps the module's names, many the same as the
  // program's, from serving libraries loaded later.
  void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    why = "cannot load the module " + Shown(place) + ": " + LoaderError();
    return nullptr;
  }
  auto entry = reinterpret_cast<ModuleEntry>(dlsym(handle, kModuleEntryName));
  if (entry == nullptr) {
    // The reason is fetched before dlclose, which could replace the loader's message.
    why = "the module " + Shown(place) + " is not one of this program's: " + LoaderError();
    dlclose(handle);
    return nullptr;
  }
  const FrontendModule* module = entry(&ProgramHost());
  if (module == nullptr) {
    why = "the module " + Shown(place) + " is broken: it gives no table";
    dlclose(handle);
    return nullptr;
  }
  // Version is checked before size, and both before any function in the table is used, since the
  // layout of the rest depends on them.
  if (module->version != kModuleInterfaceVersion) {
    why = "the module " + Shown(place) + " is " + (module->version < kModuleInterfaceVersion ? "older" : "newer") +
          " than this program (module interface " + std::to_string(module->version) + ", the program's " +
          std::to_string(kModuleInterfaceVersion) + "): install the two together";
    // The table lies in the module, so why is built from its fields before the module is unloaded.
    dlclose(handle);
    return nullptr;
  }
  if (module->size != sizeof(FrontendModule)) {
    why = "the module " + Shown(place) + " is broken: its table has " + std::to_string(module->size) +
          " bytes where its version has " + std::to_string(sizeof(FrontendModule));
    dlclose(handle);
    return nullptr;
  }
  // The handle stays open on success: the table and the functions it points to last only while the
  // module is loaded.
  return module;
}

}  // namespace

std::vector<std::string> ModuleDirectories() {
  // A variable set to nothing counts as unset. Otherwise its directory replaces the usual places
  // and is not merely searched first.
  if (const char* chosen = std::getenv("RASTRON_MODULE_DIR"); chosen != nullptr && *chosen != '\0') {
    std::string directory = chosen;
    if (directory.back() != '/') directory += '/';
    return {directory};
  }
  std::string program = ProgramDirectory();
  if (program.empty()) return {};
  // The installed place comes before the program's own directory. File names are appended
  // directly, so each entry has to end in a slash.
  return {program + kInstalledModuleDirectory, program};
}

const FrontendModule* LoadModule(const char* file, std::string& why) {
  std::vector<std::string> directories = ModuleDirectories();
  for (const std::string& directory : directories) {
    std::string place = directory + file;
    // The first file found decides: if it will not load, its reason is reported and later
    // directories are not tried.
    if (access(place.c_str(), F_OK) == 0) return OpenModule(place, why);
  }
  why = std::string("the module ") + file + " is in none of the places searched (" + Joined(directories) +
        "); RASTRON_MODULE_DIR=DIR looks in DIR instead";
  return nullptr;
}

}  // namespace rastron::pc
