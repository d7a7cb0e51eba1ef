// The terminal a run's screen and keys go to: where standard output is
// redirected, the terminal the user sits at all the same, as pagers and
// editors find it. Both the program (to choose the terminal front-end) and
// the terminal module (to run on it) look for it, each once.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace rastron::pc {

// The descriptors of that terminal: keys are read from input, the screen is
// written to output. Both are -1 where there is no terminal.
struct TerminalDevice {
  int input = -1;
  int output = -1;
};

namespace terminal_device {

// Opens the terminal at path for reading and writing, without making it the
// process's controlling terminal; -1 where it cannot be, or is no terminal.
inline int OpenTerminal(const char* path) {
  if (path == nullptr) return -1;
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && isatty(fd) == 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// A descriptor that reads and writes the terminal on fd: fd itself where it
// was opened for both, else the terminal opened again by its name; -1 where
// fd is no terminal.
inline int TerminalOn(int fd) {
  if (isatty(fd) == 0) return -1;
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR) return fd;
  return OpenTerminal(ttyname(fd));
}

// Standard input and output where both are the terminal; else the terminal
// of standard input, of the process (/dev/tty) or of standard output.
inline TerminalDevice LookForTerminal() {
  if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) return {STDIN_FILENO, STDOUT_FILENO};
  int fd = TerminalOn(STDIN_FILENO);
  if (fd < 0) fd = OpenTerminal("/dev/tty");
  if (fd < 0) fd = TerminalOn(STDOUT_FILENO);
  return {fd, fd};
}

}  // namespace terminal_device

// The terminal, looked for at the first call and kept open for the run; the
// same answer after.
inline const TerminalDevice& FindTerminal() {
  static const TerminalDevice found = terminal_device::LookForTerminal();
  return found;
}

}  // namespace rastron::pc
