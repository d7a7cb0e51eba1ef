// Standard error holds the program's own words alone: nothing that the
// libraries behind the window print (a Wayland client without
// XDG_RUNTIME_DIR, for one), and names from the environment without their
// control characters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/binary_run.h"
#include "support/shell.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;
using rastron::testing::ShellOutput;
using rastron::testing::Slurp;

class StandardErrorTest : public ::testing::Test, protected rastron::testing::TmuxSession {
 protected:
  void SetUp() override {
    directory_ = rastron::testing::NewTemporaryDirectory("rastron-stderr-");
    ASSERT_FALSE(directory_.empty());
    socket_ = directory_.filename().string();
    fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "RINGS.GIF", directory_ / "RINGS.GIF");
  }
  void TearDown() override {
    Tmux("kill-server");
    fs::remove_all(directory_);
  }

  // Runs the program with settings, without a terminal; its exit status, and
  // its standard error in errors.
  int RunWithout(const std::string& settings, std::string& errors) {
    // The leak checker of a sanitizer build stays out: the libraries that the
    // failed window start loads keep what they allocate to the end.
    std::string status = ShellOutput(
        "cd '" + directory_.string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u RASTRON_FRONTEND ASAN_OPTIONS=detect_leaks=0 " +
        settings + " " + RASTRON_BINARY + " </dev/null >/dev/null 2>errors; echo $?");
    errors = Slurp(directory_ / "errors");
    return std::stoi(status);
  }

  fs::path directory_;
};

// A display number that no test starts an X server on.
std::string AbsentDisplay() {
  using rastron::testing::kDisplaysWithoutServer;
  using rastron::testing::kFirstDisplayWithoutServer;
  return ":" + std::to_string(kFirstDisplayWithoutServer + getpid() % kDisplaysWithoutServer);
}

TEST_F(StandardErrorTest, NothingFromALibraryAndNoControlCharacters) {
  const std::string absent = AbsentDisplay();
  // Without a terminal: the window's failure is the only line.
  struct Case {
    std::string name;
    std::string settings;
    int status;
    std::string errors;  // the whole of standard error
  };
  // The window's SDL has Wayland's driver, or reaches Wayland through X.
  const bool wayland = RASTRON_WINDOW_WAYLAND != 0;
  const std::string no_window =
      std::string("rastron: cannot open a window: no ") + (wayland ? "X11 or Wayland" : "X11") + " display answers (";
  const std::string not_available = std::string(wayland ? "x11,wayland" : "x11") + " not available\n";
  const std::string through_x =
      wayland ? "" : ", and this window reaches a Wayland desktop only through its X server (XWayland)";
  const Case kCases[] = {
      {"a display without a server", "DISPLAY=" + absent, 1,
       no_window + "DISPLAY=" + absent + ", WAYLAND_DISPLAY=): " + not_available},
      {"a Wayland display without XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=wayland-9", 1,
       no_window + "DISPLAY=, WAYLAND_DISPLAY=wayland-9)" + through_x + ": " + not_available},
      {"the window asked for without a display", "RASTRON_FRONTEND=window", 1,
       no_window + "DISPLAY=, WAYLAND_DISPLAY=): " + not_available},
      {"the window asked for on a display without a server", "RASTRON_FRONTEND=window DISPLAY=" + absent, 1,
       no_window + "DISPLAY=" + absent + ", WAYLAND_DISPLAY=): " + not_available},
      {"a display name with control characters",
       "RASTRON_FRONTEND=window DISPLAY=$(printf '\\033]0;PWNED\\007')" + absent, 1,
       no_window + "DISPLAY=?]0;PWNED?" + absent + ", WAYLAND_DISPLAY=): " + not_available},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    EXPECT_EQ(RunWithout(c.settings, errors), c.status);
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(StandardErrorTest, ADisplayWithoutAServerLeavesTheTerminalRunSilent) {
  if (!rastron::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::ofstream(directory_ / "run.sh") << "cd '" << directory_.string() << "'\n"
                                       << "TERM=tmux-256color LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 DISPLAY="
                                       << AbsentDisplay() << " RASTRON_FRONTEND= " << RASTRON_BINARY << " 2> errors\n"
                                       << "echo EXIT=$?\nsleep 60\n";
  Tmux("new-session -d -x 80 -y 25 -s t 'env -u XDG_RUNTIME_DIR sh " + (directory_ / "run.sh").string() + "'");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  EXPECT_EQ(Slurp(directory_ / "errors"), "");
}

}  // namespace
