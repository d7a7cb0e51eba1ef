// A tmux server of a test's own with one session, "t": commands to it, its
// screen as text, waiting for text and typing keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/shell.h"
#include "support/wait_until.h"

namespace rastron::testing {

class TmuxSession {
 protected:
  // What a tmux command prints, run on the test's own server.
  std::string Tmux(const std::string& args) const {
    return ShellOutput("LANG=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }

  std::string Screen() const { return Tmux("capture-pane -p -t t"); }

  // Waits until the screen shows text; false, and a failure, when it never
  // does.
  bool WaitFor(const std::string& text) const {
    if (WaitUntil([&] { return Screen().find(text) != std::string::npos; })) return true;
    ADD_FAILURE() << "never shown: " << text << "\n" << Screen();
    return false;
  }

  // Waits until the screen no longer shows text; false, and a failure, when
  // it stays.
  bool WaitUntilGone(const std::string& text) const {
    if (WaitUntil([&] { return Screen().find(text) == std::string::npos; })) return true;
    ADD_FAILURE() << "never gone: " << text << "\n" << Screen();
    return false;
  }

  void SendKeys(const std::string& keys) const { Tmux("send-keys -t t " + keys); }

  // The process the session's pane runs.
  std::string PanePid() const {
    std::string pid = Tmux("display -p -t t '#{pane_pid}'");
    return pid.substr(0, pid.find('\n'));
  }

  // The name of the server's socket: one per test, or per case of a test
  // that starts several sessions.
  std::string socket_;
};

// Whether tmux can be run.
inline bool HaveTmux() { return OnPath("tmux"); }

}  // namespace rastron::testing
