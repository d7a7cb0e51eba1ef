// Asking the tmux server about the pane and its client through tmux's own
// command, and wrapping sequences that tmux is to pass to the client.
#include "platform/frontends/terminal/terminal_tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace rastron::pc {

// Tab-separated: the client's terminal type and features, the pane's
// passthrough option, the pane's place in its window, and the status lines
// and whether they stand above the window.
const char* const kTmuxFormat =
    "#{client_termname}\t#{client_termfeatures}\t#{allow-passthrough}\t#{pane_left}\t#{pane_top}\t#{status}\t"
    "#{status-position}";

namespace {

// The next tab-separated field of line, taken off its front.
std::string_view NextField(std::string_view& line) {
  std::size_t tab = std::min(line.find('\t'), line.size());
  std::string_view field = line.substr(0, tab);
  line.remove_prefix(std::min(tab + 1, line.size()));
  return field;
}

int NumberOf(std::string_view field) {
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = std::min(value * 10 + (c - '0'), 99999);
  }
  return value;
}

// Whether a comma-separated list of features names feature.
bool HasFeature(std::string_view features, std::string_view feature) {
  while (!features.empty()) {
    std::size_t comma = std::min(features.find(','), features.size());
    if (features.substr(0, comma) == feature) return true;
    features.remove_prefix(std::min(comma + 1, features.size()));
  }
  return false;
}

// In the child: tmux with its answer on the pipe and nothing else anywhere.
[[noreturn]] void RunTmux(int answer_fd) {
  int nothing = open("/dev/null", O_RDWR);
  if (nothing >= 0) {
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDERR_FILENO);
  }
  dup2(answer_fd, STDOUT_FILENO);
  const char* pane = std::getenv("TMUX_PANE");
  if (pane != nullptr && *pane != '\0') {
    execlp("tmux", "tmux", "display-message", "-p", "-t", pane, kTmuxFormat, static_cast<char*>(nullptr));
  } else {
    execlp("tmux", "tmux", "display-message", "-p", kTmuxFormat, static_cast<char*>(nullptr));
  }
  _exit(127);
}

}  // namespace

TmuxFacts ParseTmuxAnswer(std::string_view line) {
  TmuxFacts facts;
  line = line.substr(0, std::min(line.find('\n'), line.size()));
  if (std::count(line.begin(), line.end(), '\t') != 6) return facts;
  facts.answered = true;
  std::string_view terminal = NextField(line);
  terminal = terminal.substr(0, std::min(terminal.size(), facts.client_terminal.size() - 1));
  std::copy(terminal.begin(), terminal.end(), facts.client_terminal.begin());
  facts.client_rgb = HasFeature(NextField(line), "RGB");
  std::string_view passthrough = NextField(line);
  facts.passthrough = passthrough == "1" || passthrough == "on" || passthrough == "all";
  facts.pane_left = NumberOf(NextField(line));
  facts.pane_top = NumberOf(NextField(line));
  // Status lines above the window push it down in the client's terminal:
  // "on" is one line, a number that many.
  std::string_view status = NextField(line);
  int status_lines = status == "on" ? 1 : NumberOf(status);
  if (NextField(line) == "top") facts.pane_top += status_lines;
  return facts;
}

TmuxFacts AskTmux(int timeout_ms) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    int answer_fd = dup(ends[1]);  // without close-on-exec
    RunTmux(answer_fd);
  }
  close(ends[1]);
  std::array<char, 512> answer{};
  std::size_t length = 0;
  if (child > 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd in{ends[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
      ssize_t n = read(ends[0], answer.data() + length, answer.size() - 1 - length);
      if (n <= 0) break;
      length += static_cast<std::size_t>(n);
      if (length + 1 >= answer.size()) break;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(ends[0]);
  return ParseTmuxAnswer(std::string_view(answer.data(), length));
}

void AppendPassedThrough(std::string& out, std::string_view bytes) {
  // A DCS string for tmux, whose every escape character is doubled.
  out += "\x1bPtmux;";
  for (char c : bytes) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
}

}  // namespace rastron::pc
