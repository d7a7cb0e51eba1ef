// Standard error sent nowhere while a library call runs: libraries that SDL
// loads (Wayland's client, the sound servers' clients, Mesa) print their own
// lines there, which are not the program's to show.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace rastron::pc {

// While it lives, descriptor 2 is /dev/null; the program's own messages,
// written after it is gone, reach the real standard error again.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace rastron::pc
