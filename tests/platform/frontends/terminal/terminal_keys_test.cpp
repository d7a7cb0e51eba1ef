// Terminal keys translated into the PC's key codes.
#define NCURSES_WIDECHAR 1
#include "platform/frontends/terminal/terminal_keys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include "platform/keys.h"

namespace rastron::pc {
namespace {

PcKey Code(std::uint8_t code) { return PcKey{{code, 0}, 1}; }
PcKey Scan(std::uint8_t scan) { return PcKey{{0, scan}, 2}; }
TerminalKey Char(std::uint32_t c) { return TerminalKey{false, c}; }
TerminalKey Function(int key) { return TerminalKey{true, static_cast<std::uint32_t>(key)}; }

TEST(TerminalKeysTest, TranslatesKeysIntoPcCodes) {
  struct Case {
    const char* name;
    TerminalKey key;
    PcKey expected;
  };
  const Case kCases[] = {
      {"letter", Char('a'), Code('a')},
      {"capital", Char('Z'), Code('Z')},
      {"carriage return is Enter", Char('\r'), Code(keys::kEnter)},
      {"line feed is Enter", Char('\n'), Code(keys::kEnter)},
      {"keypad Enter", Function(KEY_ENTER), Code(keys::kEnter)},
      {"Escape", Char(keys::kEscape), Code(keys::kEscape)},
      {"DEL is Backspace", Char(0x7F), Code(keys::kBackspace)},
      {"curses Backspace", Function(KEY_BACKSPACE), Code(keys::kBackspace)},
      {"Tab", Char('\t'), Code(keys::kTab)},
      {"Ctrl+A", Char(1), Code(1)},
      {"e acute in code page 437", Char(0xE9), Code(0x82)},
      {"pound sign", Char(0xA3), Code(0x9C)},
      {"a character code page 437 lacks", Char(0x20AC), PcKey{}},
      {"Home", Function(KEY_HOME), Scan(keys::kHome)},
      {"Up", Function(KEY_UP), Scan(keys::kUp)},
      {"PgUp", Function(KEY_PPAGE), Scan(keys::kPageUp)},
      {"Left", Function(KEY_LEFT), Scan(keys::kLeft)},
      {"Right", Function(KEY_RIGHT), Scan(keys::kRight)},
      {"End", Function(KEY_END), Scan(keys::kEnd)},
      {"Down", Function(KEY_DOWN), Scan(keys::kDown)},
      {"PgDn", Function(KEY_NPAGE), Scan(keys::kPageDown)},
      {"Insert", Function(KEY_IC), Scan(keys::kInsert)},
      {"Delete", Function(KEY_DC), Scan(keys::kDelete)},
      {"F1", Function(KEY_F(1)), Scan(keys::kF1)},
      {"F10", Function(KEY_F(10)), Scan(keys::kF10)},
      {"F11", Function(KEY_F(11)), Scan(keys::kF11)},
      {"F12", Function(KEY_F(12)), Scan(keys::kF12)},
      {"a function key the PC lacks", Function(KEY_F(20)), PcKey{}},
      {"mouse", Function(KEY_MOUSE), PcKey{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslateKey(c.key), c.expected);
  }
}

TEST(TerminalKeysTest, AltWithALetterGivesTheLettersScanCode) {
  struct Case {
    const char* name;
    TerminalKey key;
    PcKey expected;
  };
  const Case kCases[] = {
      {"Alt+A", Char('a'), Scan(0x1E)},
      {"Alt+shift+A", Char('A'), Scan(0x1E)},
      {"Alt+Q", Char('q'), Scan(0x10)},
      {"Alt+M", Char('m'), Scan(0x32)},
      {"Alt+Z", Char('z'), Scan(0x2C)},
      {"Alt+X", Char('x'), Scan(0x2D)},
      {"Alt+1", Char('1'), Scan(0x78)},
      {"Alt+0", Char('0'), Scan(0x81)},
      {"Escape then a bracket is not Alt", Char('['), PcKey{}},
      {"Escape then Up is not Alt", Function(KEY_UP), PcKey{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslateAltKey(c.key), c.expected);
  }
}

}  // namespace
}  // namespace rastron::pc
