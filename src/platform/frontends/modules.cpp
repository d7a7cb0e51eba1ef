// Finding and loading the program's modules.
#include "platform/frontends/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

namespace rastron::pc {
namespace {

// The directory of the running program, with its final slash.
std::string ProgramDirectory() {
  std::array<char, 4096> path{};
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string directory(path.data(), static_cast<std::size_t>(n));
  return directory.substr(0, directory.rfind('/') + 1);
}

}  // namespace

void* LoadModuleEntry(const char* file, const char* entry) {
  std::string directory = ProgramDirectory();
  if (directory.empty()) return nullptr;
  for (const std::string& place : {directory + kInstalledModuleDirectory + file, directory + file}) {
    if (access(place.c_str(), R_OK) != 0) continue;
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    return dlsym(handle, entry);
  }
  return nullptr;
}

}  // namespace rastron::pc
