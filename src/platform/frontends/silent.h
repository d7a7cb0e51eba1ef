// A front-end that shows nothing, hears nothing and never waits: for running
// the program's work alone, as the benchmarks and the fuzz target do.
#pragma once

#include <string>

#include "platform/machine.h"

namespace rastron::pc {

class SilentFrontend : public Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Close(const Display&, std::string_view) override {}
  void Pump(const Display&, KeyboardBuffer&, int) override {}
  std::int64_t Now() override { return 0; }
  void Speaker(int) override {}
};

}  // namespace rastron::pc
