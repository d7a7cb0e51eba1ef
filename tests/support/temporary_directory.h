// A fresh directory of a test's own under the system's temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rastron::testing {

// A new directory named prefix and six random characters, empty on failure.
// A name made of the process id alone can be left, with its files and the
// tmux server named after it, by an earlier test of the same id that was
// killed: ids come round again soon on a busy machine.
inline std::filesystem::path NewTemporaryDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace rastron::testing
