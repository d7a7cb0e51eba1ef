// Running whole programs for the benchmarks: one run's cost, and medians.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace rastron::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The peak resident memory of a running process pid so far, in MiB.
inline double PeakMib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return 0;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The environment of this process with settings added (NAME=value).
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& s : settings) replaced |= entry.substr(0, entry.find('=')) == s.substr(0, s.find('='));
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), settings.begin(), settings.end());
  return all;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What one run cost: from its start to its end, its processor time with
// every thread, and its peak memory.
struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
  double peak_mib = 0;
  int status = -1;
};

// Runs argv (looked for on the PATH when it has no slash) in directory with
// settings added, standard input from input (a file), output to output and
// errors to /dev/null.
inline Cost RunProcess(std::vector<std::string> argv, const std::vector<std::string>& settings,
                       const std::filesystem::path& directory, const std::string& input = "/dev/null",
                       const std::string& output = "/dev/null") {
  std::vector<std::string> env = EnvironmentWith(settings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Cost cost;
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(env).data()) == 0) {
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    cost.wall_ms = Milliseconds(Clock::now() - start);
    cost.cpu_ms =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    cost.peak_mib = usage.ru_maxrss / 1024.0;
    cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return cost;
}

}  // namespace rastron::bench
