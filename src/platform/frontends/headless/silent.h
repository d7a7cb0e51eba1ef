// A front-end that shows nothing, hears nothing and never waits: for running
// the program's work alone, as the benchmarks and the fuzz targets do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace rastron::pc {

// Its clock is virtual: a wait jumps to its end at once. Keys come from a
// script, one each time the program waits for a key; when the program waits
// and the script is used up, the run ends. The script is not copied: it must
// outlive the run.
class SilentFrontend : public Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close(const Display&, std::string_view) override {}
  bool HasVga() const override { return has_vga_; }
  void Pump(const Display&, KeyboardBuffer& keys, int wait_ms) override {
    if (wait_ms > 0) clock_ms_ += wait_ms;
    if (wait_ms != kWaitForKey || !keys.Empty()) return;
    if (script_.empty()) throw ProgramExit{0, {}, true};
    std::uint8_t code = NextCode();
    keys.Push(code);
    // An extended key arrives whole: its scan code follows the 0 at once.
    if (code == 0 && !script_.empty()) keys.Push(NextCode());
  }
  // Each look at the clock finds it a millisecond on, so that a loop on the
  // clock alone ends too.
  std::int64_t Now() override { return ++clock_ms_; }
  void Speaker(int) override {}

  // The keys of the next run, in the order they are typed.
  void Script(std::string_view codes) { script_ = codes; }
  void SetHasVga(bool has_vga) { has_vga_ = has_vga; }

 private:
  std::uint8_t NextCode() {
    auto code = static_cast<std::uint8_t>(script_.front());
    script_.remove_prefix(1);
    return code;
  }

  std::string_view script_;
  std::int64_t clock_ms_ = 0;
  bool has_vga_ = true;
};

}  // namespace rastron::pc
