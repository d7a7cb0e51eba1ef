// Translation of terminal keys into the PC's character codes and scan codes.
#define NCURSES_WIDECHAR 1
#include "platform/frontends/terminal/terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace rastron::pc {
namespace {

// A function key of the terminal and the PC scan code it stands for.
struct ScanCodeEntry {
  int curses_key;
  std::uint8_t scan_code;
};

// The keys without a character: cursor block, keypad and function keys.
constexpr std::array<ScanCodeEntry, 30> kScanCodes{{
    {KEY_HOME, keys::kHome},       {KEY_UP, keys::kUp},      {KEY_PPAGE, keys::kPageUp}, {KEY_LEFT, keys::kLeft},
    {KEY_RIGHT, keys::kRight},     {KEY_END, keys::kEnd},    {KEY_DOWN, keys::kDown},    {KEY_NPAGE, keys::kPageDown},
    {KEY_IC, keys::kInsert},       {KEY_DC, keys::kDelete},  {KEY_A1, keys::kHome},      {KEY_A3, keys::kPageUp},
    {KEY_B2, keys::kKeypadCentre}, {KEY_C1, keys::kEnd},     {KEY_C3, keys::kPageDown},  {KEY_BTAB, keys::kShiftTab},
    {KEY_F(1), keys::kF1},         {KEY_F(2), keys::kF2},    {KEY_F(3), keys::kF3},      {KEY_F(4), keys::kF4},
    {KEY_F(5), keys::kF5},         {KEY_F(6), keys::kF6},    {KEY_F(7), keys::kF7},      {KEY_F(8), keys::kF8},
    {KEY_F(9), keys::kF9},         {KEY_F(10), keys::kF10},  {KEY_F(11), keys::kF11},    {KEY_F(12), keys::kF12},
    {KEY_FIND, keys::kHome},       {KEY_SELECT, keys::kEnd},
}};

// What the Backspace key sends on most terminals (DEL).
constexpr std::uint32_t kDelete = 0x7F;

PcKey Character(std::uint8_t code) { return PcKey{{code, 0}, 1}; }
PcKey Extended(std::uint8_t scan_code) { return PcKey{{0, scan_code}, 2}; }

PcKey TranslateFunctionKey(std::uint32_t key) {
  if (key == static_cast<std::uint32_t>(KEY_ENTER)) return Character(keys::kEnter);
  if (key == static_cast<std::uint32_t>(KEY_BACKSPACE)) return Character(keys::kBackspace);
  for (const ScanCodeEntry& entry : kScanCodes) {
    if (static_cast<std::uint32_t>(entry.curses_key) == key) return Extended(entry.scan_code);
  }
  return {};
}

}  // namespace

PcKey TranslateKey(TerminalKey key) {
  if (key.function_key) return TranslateFunctionKey(key.value);
  if (key.value == '\r' || key.value == '\n') return Character(keys::kEnter);
  if (key.value == kDelete) return Character(keys::kBackspace);
  // Control characters are the codes the PC gives for Ctrl with a letter.
  if (key.value > 0 && key.value < 0x20) return Character(static_cast<std::uint8_t>(key.value));
  int code = Cp437FromUnicode(static_cast<char32_t>(key.value));
  if (code <= 0) return {};
  return Character(static_cast<std::uint8_t>(code));
}

PcKey TranslateAltKey(TerminalKey key) {
  if (key.function_key) return {};
  std::uint32_t c = key.value;
  if (c >= 'a' && c <= 'z') return Extended(keys::kLetterScanCodes[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Extended(keys::kLetterScanCodes[c - 'A']);
  if (c >= '0' && c <= '9') return Extended(keys::kAltDigitScanCodes[c - '0']);
  return {};
}

}  // namespace rastron::pc
