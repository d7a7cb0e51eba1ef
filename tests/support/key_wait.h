// Whether a running program waits for a key, seen from outside through
// /proc/PID/syscall: blocked in a read of standard input (the headless
// front-end), or in the terminal front-end's poll of its terminal for one
// slice of a key wait. A tone or a delay polls for shorter, and drawing is
// done by then, so a test can act once the program waits.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/wait_until.h"

namespace rastron::testing {

// The terminal front-end waits for a key in polls of 250 ms (0xfa).
inline constexpr const char* kKeyWaitSlice = "0xfa";

inline bool BlockedAtKeyWait(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/syscall");
  std::string number, descriptor, count, timeout;
  in >> number >> descriptor >> count >> timeout;
  if (number == "0") return descriptor == "0x0";
  return number == "7" && count == "0x1" && timeout == kKeyWaitSlice;
}

// Waits until the process pid waits for a key; false, and a failure, when it
// never does.
inline bool WaitUntilWaitingForKey(const std::string& pid) {
  if (WaitUntil([&] { return BlockedAtKeyWait(pid); })) return true;
  ADD_FAILURE() << "process " << pid << " never waited for a key";
  return false;
}

}  // namespace rastron::testing
