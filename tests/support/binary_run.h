// What a run of the built program leaves, read back from the files its
// standard output and standard error went to.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rastron::testing {

// The exit status and the two streams of a run.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The bytes of a file, empty when there is none.
inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace rastron::testing
