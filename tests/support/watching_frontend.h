// A headless front-end that keeps what the screen showed at every pause of
// the program, and can do something just before the first key is handed over.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/frontends/headless/headless.h"
#include "platform/machine.h"

namespace rastron::testing {

// What a pause showed when the display was in a graphics mode.
inline const std::string kPicture = "[picture]";

class WatchingFrontend : public pc::HeadlessFrontend {
 public:
  // A pause of the program: how long it waited (pc::kWaitForKey for a key)
  // and the text screen's rows as UTF-8 (none in a graphics mode).
  struct Pause {
    int wait_ms = 0;
    std::vector<std::string> rows;
  };

  void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (wait_ms != 0 && wait_ms != pc::kShowNow && keys.Empty()) Record(display, wait_ms);
    if (wait_ms == pc::kWaitForKey && keys.Empty() && before_first_key_) {
      before_first_key_();
      before_first_key_ = nullptr;
    }
    HeadlessFrontend::Pump(display, keys, wait_ms);
  }

  // Keeps what the display shows now as a pause of wait_ms.
  void Record(const pc::Display& display, int wait_ms = 0) {
    Pause pause{wait_ms, {}};
    if (display.mode == pc::VideoMode::Text) {
      for (int row = 0; row < pc::kTextRows; ++row) pause.rows.push_back(pc::TextRowUtf8(display, row));
    }
    pauses_.push_back(pause);
  }

  // Some pause showed text on the text screen, or kPicture a graphics mode.
  bool Showed(const std::string& text) const {
    return std::any_of(pauses_.begin(), pauses_.end(), [&](const Pause& p) {
      if (p.rows.empty()) return text == kPicture;
      return std::any_of(p.rows.begin(), p.rows.end(),
                         [&](const std::string& row) { return row.find(text) != std::string::npos; });
    });
  }

  // The time of all the timed waits.
  int WaitedMs() const {
    int total = 0;
    for (const Pause& p : pauses_) total += std::max(p.wait_ms, 0);
    return total;
  }

  std::vector<Pause> pauses_;
  std::function<void()> before_first_key_;
};

}  // namespace rastron::testing
