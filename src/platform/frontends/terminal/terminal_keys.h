// The keys a terminal delivers, as the PC's keyboard codes.
#pragma once

#include <array>
#include <cstdint>

namespace rastron::pc {

// One key as curses reads it: a character, or a function key's KEY_ code.
struct TerminalKey {
  bool function_key = false;
  std::uint32_t value = 0;
};

// The codes one key gives the PC: a character code, or 0 and a scan code.
struct PcKey {
  std::array<std::uint8_t, 2> codes{};
  int count = 0;  // 0 when the key means nothing to the PC
  bool operator==(const PcKey&) const = default;
};

// The PC's codes for key.
PcKey TranslateKey(TerminalKey key);
// The PC's codes for key pressed with Alt (sent as Escape then the key);
// nothing when Alt with that key has no code.
PcKey TranslateAltKey(TerminalKey key);

}  // namespace rastron::pc
