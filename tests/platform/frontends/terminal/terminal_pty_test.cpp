// The terminal front-end over a pseudo-terminal whose other end the test
// plays: it answers the start-up query as a terminal would, and types keys
// before, with and after the answer.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/wait_until.h"

namespace {

const std::string kProbe = RASTRON_TERMINAL_PROBE;
// What a terminal with kitty graphics and sixels answers to the query.
constexpr std::string_view kKittyAnswer = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kCellAnswer = "\x1b[6;16;8t";
constexpr std::string_view kAttributesAnswer = "\x1b[?62;4;22c";

// The text of terminal output with its control sequences taken out.
std::string PlainText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
    } else {
      ++i;
    }
  }
  return text;
}

// The probe on a pseudo-terminal of 80 by 25, outside tmux, as a 256-colour
// xterm; the test holds the terminal's end.
class ProbeOnPty {
 public:
  ProbeOnPty() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      unsetenv("TMUX");
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(kProbe.c_str(), kProbe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProbeOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
  }
  ProbeOnPty(const ProbeOnPty&) = delete;
  ProbeOnPty& operator=(const ProbeOnPty&) = delete;

  bool Started() const { return pid_ > 0; }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(terminal_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the program writes until its text holds wanted; false when it
  // never does, or when the program closes the terminal first.
  bool ReadUntil(std::string_view wanted, bool plain = true) {
    auto deadline = std::chrono::steady_clock::now() + rastron::testing::kPatience;
    while ((plain ? PlainText(output_) : output_).find(wanted) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd in{terminal_, POLLIN, 0};
      if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) return false;
      std::array<char, 4096> chunk{};
      ssize_t n = read(terminal_, chunk.data(), chunk.size());
      if (n <= 0) return false;
      output_.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return true;
  }

  // Waits for the program's end; its exit status.
  int Wait() {
    ReadUntil("\x01", false);  // drains the output until the program closes the terminal
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  std::string output_;
};

// Every key typed around the answer to the start-up query reaches the
// program, before it or with it, in one piece with the answer or not.
TEST(TerminalPtyTest, KeysTypedAroundTheQuerysAnswerAreKept) {
  struct Case {
    const char* name;
    std::string before;  // typed before the query is seen
    std::string answer;  // written at once when it is
    const char* codes;   // what the probe shows
  };
  const std::string answer = std::string(kKittyAnswer) + std::string(kCellAnswer) + std::string(kAttributesAnswer);
  const Case kCases[] = {
      {"typed before the query", "x", answer, "120"},
      {"typed just before the answer", "", "x" + answer, "120"},
      {"typed with the answer, after it", "", answer + "xy", "120 121"},
      {"an arrow among the answers", "",
       std::string(kKittyAnswer) + "\x1b[A" + std::string(kCellAnswer) + std::string(kAttributesAnswer), "0 72"},
      {"a character of two bytes", "", "\xc3\xa9" + answer, "130"},
      {"Escape before the answer", "", "\x1b" + answer, "27"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeOnPty probe;
    ASSERT_TRUE(probe.Started());
    if (!c.before.empty()) probe.Type(c.before);
    ASSERT_TRUE(probe.ReadUntil("\x1b[c", false)) << "no query";
    probe.Type(c.answer);
    EXPECT_TRUE(probe.ReadUntil(c.codes)) << PlainText(probe.Output());
    probe.Type("q");
    EXPECT_EQ(probe.Wait(), 0);
  }
}

}  // namespace
