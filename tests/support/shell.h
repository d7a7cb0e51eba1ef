// Running shell commands from the tests: their output, and whether a tool is
// there to run.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rastron::testing {

// What a shell command writes on its standard output, all of it.
inline std::string ShellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> chunk{};
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
  pclose(pipe);
  return out;
}

// The output of a shell command without the line ends and spaces at its end.
inline std::string CommandOutput(const std::string& command) {
  std::string out = ShellOutput(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The tool can be run by its name.
inline bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace rastron::testing
