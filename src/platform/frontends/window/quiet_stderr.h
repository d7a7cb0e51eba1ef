// Standard error sent nowhere while a library call runs: libraries that SDL
// loads (Wayland's client, the sound servers' clients, Mesa) print their own
// lines there, which are not the program's to show.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace rastron::pc {

// While one lives, descriptor 2 is /dev/null; the program's own messages,
// written after the last is gone, reach the real standard error again. They
// may overlap, on one thread or several (the window opening while the
// speaker opens beside it): the first saves the real standard error and the
// last puts it back.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::lock_guard<std::mutex> lock(Lock());
    if (Depth()++ > 0) return;
    Saved() = dup(STDERR_FILENO);
    int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved() >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
  }
  ~QuietStandardError() {
    std::lock_guard<std::mutex> lock(Lock());
    if (--Depth() > 0 || Saved() < 0) return;
    dup2(Saved(), STDERR_FILENO);
    close(Saved());
    Saved() = -1;
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  // How many are alive, and the real standard error while any is.
  static int& Depth() {
    static int depth = 0;
    return depth;
  }
  static int& Saved() {
    static int saved = -1;
    return saved;
  }
};

}  // namespace rastron::pc
