// Waiting in a test for something that another process brings about: the
// condition is looked at again and again until it holds or a time limit
// passes. The limit only guards against a test that would hang, so it is
// long enough for a machine that runs many test programs at once.
#pragma once

#include <chrono>
#include <thread>

namespace rastron::testing {

// How long a test waits for what should come at once on an idle machine.
inline constexpr std::chrono::milliseconds kPatience{30000};

// Whether condition held within the limit, looked at every 50 ms.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kPatience) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace rastron::testing
