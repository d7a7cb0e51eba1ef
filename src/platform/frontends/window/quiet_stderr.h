// Standard error sent nowhere while a library call runs: libraries that SDL
// loads (Wayland's client, the sound servers' clients, Mesa) print their own
// lines there, which are not the program's to show.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace rastron::pc {

// While one lives, on any thread, descriptor 2 is /dev/null; once the last
// is gone (the speaker opens on a thread of its own while the window opens),
// the program's own messages reach the real standard error again.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::lock_guard<std::mutex> hold(Lock());
    if (Depth()++ > 0) return;
    Saved() = dup(STDERR_FILENO);
    int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved() >= 0 && nothing >= 0) dup2(nothing, STDERR_FILENO);
    if (nothing >= 0) close(nothing);
  }
  ~QuietStandardError() {
    std::lock_guard<std::mutex> hold(Lock());
    if (--Depth() > 0 || Saved() < 0) return;
    dup2(Saved(), STDERR_FILENO);
    close(Saved());
    Saved() = -1;
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  // The guards alive, the real standard error while they are, and the lock
  // over both.
  static int& Depth() {
    static int depth = 0;
    return depth;
  }
  static int& Saved() {
    static int saved = -1;
    return saved;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
};

}  // namespace rastron::pc
