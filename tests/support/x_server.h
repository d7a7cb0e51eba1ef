// An X server (Xvfb) of a test program's own, on a display number that no
// other server holds, even when many test programs start theirs at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

extern char** environ;

namespace rastron::testing {

// Display numbers that no test's server takes, for a test that needs a
// display without a server; the servers take numbers above them.
inline constexpr int kFirstDisplayWithoutServer = 31000;
inline constexpr int kDisplaysWithoutServer = 1000;

class XServer {
 public:
  // Starts Xvfb with one screen of that size ("1024x768x24"); false when no
  // server started. A number another server holds makes Xvfb end at once
  // without naming a display, and the next number is tried.
  bool Start(const std::string& screen) {
    for (int attempt = 0; attempt < 50 && display_.empty(); ++attempt) {
      TryDisplay(kFirstDisplayWithoutServer + kDisplaysWithoutServer + (getpid() + attempt * 7919) % 30000, screen);
    }
    return !display_.empty();
  }

  void Stop() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    server_ = 0;
    display_.clear();
  }

  // ":N", empty before the server has started.
  const std::string& Display() const { return display_; }

 private:
  // Starts Xvfb on display number; the server says the number on a pipe once
  // it takes connections.
  void TryDisplay(int number, const std::string& screen) {
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string wanted = ":" + std::to_string(number);
    std::string size = screen;
    // -noreset: the server would otherwise start afresh, refusing to be
    // connected to meanwhile, each time its last client leaves.
    std::array<char*, 11> argv{const_cast<char*>("Xvfb"),
                               wanted.data(),
                               const_cast<char*>("-noreset"),
                               const_cast<char*>("-displayfd"),
                               const_cast<char*>("3"),
                               const_cast<char*>("-screen"),
                               const_cast<char*>("0"),
                               size.data(),
                               const_cast<char*>("-nolisten"),
                               const_cast<char*>("tcp"),
                               nullptr};
    pid_t server = 0;
    if (posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) server = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::array<char, 16> said{};
    ssize_t n = server > 0 ? read(ends[0], said.data(), said.size() - 1) : 0;
    close(ends[0]);
    if (n <= 0) {
      if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
      }
      return;
    }
    server_ = server;
    display_ = ":" + std::string(said.data(), static_cast<std::size_t>(n));
    while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' ')) display_.pop_back();
  }

  pid_t server_ = 0;
  std::string display_;
};

}  // namespace rastron::testing
