// A helper thread that never takes the program's signals: it is started with
// every signal blocked, so that a hang-up, an interrupt or a terminal's
// change of size reaches the thread that runs the program's course, whose
// handlers and interrupted waits act on them.
#pragma once

#include <signal.h>

#include <thread>
#include <utility>

namespace rastron::pc {

template <typename Work>
std::jthread StartSignalFreeThread(Work&& work) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::jthread thread(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace rastron::pc
