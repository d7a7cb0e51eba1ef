// Translation of terminal keys into the PC's character codes and scan codes.
#define NCURSES_WIDECHAR 1
#include "platform/frontends/terminal_keys.h"

#include <ncursesw/curses.h>

#include "platform/cp437.h"

namespace rastron::pc {
namespace {

// A function key of the terminal and the PC scan code it stands for.
struct ScanCodeEntry {
  int curses_key;
  std::uint8_t scan_code;
};

// The keys without a character: cursor block, keypad and function keys.
constexpr std::array<ScanCodeEntry, 30> kScanCodes{{
    {KEY_HOME, 0x47},   {KEY_UP, 0x48},     {KEY_PPAGE, 0x49},  {KEY_LEFT, 0x4B},   {KEY_RIGHT, 0x4D},
    {KEY_END, 0x4F},    {KEY_DOWN, 0x50},   {KEY_NPAGE, 0x51},  {KEY_IC, 0x52},     {KEY_DC, 0x53},
    {KEY_A1, 0x47},     {KEY_A3, 0x49},     {KEY_B2, 0x4C},     {KEY_C1, 0x4F},     {KEY_C3, 0x51},
    {KEY_BTAB, 0x0F},   {KEY_F(1), 0x3B},   {KEY_F(2), 0x3C},   {KEY_F(3), 0x3D},   {KEY_F(4), 0x3E},
    {KEY_F(5), 0x3F},   {KEY_F(6), 0x40},   {KEY_F(7), 0x41},   {KEY_F(8), 0x42},   {KEY_F(9), 0x43},
    {KEY_F(10), 0x44},  {KEY_F(11), 0x85},  {KEY_F(12), 0x86},  {KEY_FIND, 0x47},   {KEY_SELECT, 0x4F},
}};

// Scan codes of the letter keys A to Z, as Alt with a letter gives them.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes Alt with the digits 0 to 9 gives.
constexpr std::array<std::uint8_t, 10> kAltDigitScanCodes{0x81, 0x78, 0x79, 0x7A, 0x7B,
                                                         0x7C, 0x7D, 0x7E, 0x7F, 0x80};

constexpr std::uint8_t kEnterCode = 13;
constexpr std::uint8_t kBackspaceCode = 8;
// What the Backspace key sends on most terminals (DEL).
constexpr std::uint32_t kDelete = 0x7F;

PcKey Character(std::uint8_t code) { return PcKey{{code, 0}, 1}; }
PcKey Extended(std::uint8_t scan_code) { return PcKey{{0, scan_code}, 2}; }

PcKey TranslateFunctionKey(std::uint32_t key) {
  if (key == static_cast<std::uint32_t>(KEY_ENTER)) return Character(kEnterCode);
  if (key == static_cast<std::uint32_t>(KEY_BACKSPACE)) return Character(kBackspaceCode);
  for (const ScanCodeEntry& entry : kScanCodes) {
    if (static_cast<std::uint32_t>(entry.curses_key) == key) return Extended(entry.scan_code);
  }
  return {};
}

}  // namespace

PcKey TranslateKey(TerminalKey key) {
  if (key.function_key) return TranslateFunctionKey(key.value);
  if (key.value == '\r' || key.value == '\n') return Character(kEnterCode);
  if (key.value == kDelete) return Character(kBackspaceCode);
  // Control characters are the codes the PC gives for Ctrl with a letter.
  if (key.value > 0 && key.value < 0x20) return Character(static_cast<std::uint8_t>(key.value));
  int code = Cp437FromUnicode(static_cast<char32_t>(key.value));
  if (code <= 0) return {};
  return Character(static_cast<std::uint8_t>(code));
}

PcKey TranslateAltKey(TerminalKey key) {
  if (key.function_key) return {};
  std::uint32_t c = key.value;
  if (c >= 'a' && c <= 'z') return Extended(kLetterScanCodes[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Extended(kLetterScanCodes[c - 'A']);
  if (c >= '0' && c <= '9') return Extended(kAltDigitScanCodes[c - '0']);
  return {};
}

}  // namespace rastron::pc
