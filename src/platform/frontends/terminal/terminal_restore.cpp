// The saved terminal state, its restoration, and the signal handlers that
// restore it before the signal ends the program.
#include "platform/frontends/terminal/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

namespace rastron::pc {
namespace {

// The terminal's modes as they were before the front-end opened.
termios SavedModes{};
// The descriptor they belong to, -1 when nothing is saved, and the one the
// screen is written to.
volatile sig_atomic_t SavedFd = -1;
volatile sig_atomic_t OutputFd = -1;
// The bytes that undo the screen set-up, and how many there are.
std::array<char, 512> RestoreBytes{};
volatile sig_atomic_t RestoreLength = 0;
// Raised when the program is continued after a stop.
volatile sig_atomic_t Continued = 0;

// The signals that end the program, and what was installed for each before.
constexpr std::array<int, 10> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                             SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGPIPE};
std::array<struct sigaction, kEndingSignals.size()> PreviousActions{};
struct sigaction PreviousContinue {};

void OnEndingSignal(int signal_number) {
  RestoreTerminal();
  // The handler was reset to the default on entry: the signal now ends the
  // program the way it would have without us.
  raise(signal_number);
}

void OnContinue(int /*signal_number*/) { Continued = 1; }

}  // namespace

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more can be done for a terminal that is gone
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void SaveTerminalModes(int input, int output) {
  OutputFd = output;
  if (tcgetattr(input, &SavedModes) == 0) SavedFd = input;
}

void SetRestoreSequence(std::string_view bytes) {
  std::size_t n = std::min(bytes.size(), RestoreBytes.size());
  std::copy_n(bytes.begin(), n, RestoreBytes.begin());
  RestoreLength = static_cast<sig_atomic_t>(n);
}

void InstallSignalHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(kEndingSignals[i], &action, &PreviousActions[i]);
  }
  struct sigaction action {};
  action.sa_handler = OnContinue;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, &PreviousContinue);
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &PreviousActions[i], nullptr);
  sigaction(SIGCONT, &PreviousContinue, nullptr);
}

void RestoreTerminal() {
  if (SavedFd < 0) return;
  WriteAll(OutputFd, std::string_view(RestoreBytes.data(), static_cast<std::size_t>(RestoreLength)));
  tcsetattr(SavedFd, TCSANOW, &SavedModes);
}

bool TakeContinued() {
  if (Continued == 0) return false;
  Continued = 0;
  return true;
}

}  // namespace rastron::pc
