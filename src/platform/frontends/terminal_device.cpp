// Finding the terminal of a run whose standard streams may be redirected.
#include "platform/frontends/terminal_device.h"

#include <fcntl.h>
#include <unistd.h>

namespace rastron::pc {
namespace {

// The terminal found, and whether it has been looked for.
TerminalDevice Found;
bool LookedFor = false;

// Opens the terminal at path for reading and writing, without making it the
// process's controlling terminal; -1 where it cannot be, or is no terminal.
int OpenTerminal(const char* path) {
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
int TerminalOn(int fd) {
  if (isatty(fd) == 0) return -1;
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR) return fd;
  return OpenTerminal(ttyname(fd));
}

}  // namespace

const TerminalDevice& FindTerminal() {
  if (LookedFor) return Found;
  LookedFor = true;
  if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
    Found = {STDIN_FILENO, STDOUT_FILENO};
    return Found;
  }
  int fd = TerminalOn(STDIN_FILENO);
  if (fd < 0) fd = OpenTerminal("/dev/tty");
  if (fd < 0) fd = TerminalOn(STDOUT_FILENO);
  if (fd >= 0) Found = {fd, fd};
  return Found;
}

}  // namespace rastron::pc
