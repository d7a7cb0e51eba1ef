// Terminal keys translated into the PC's key codes.
#define NCURSES_WIDECHAR 1
#include "platform/frontends/terminal/terminal_keys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include <set>
#include <utility>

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
      {"Up", Function(KEY_UP), Scan(keys::kUp)},
      {"F12", Function(KEY_F(12)), Scan(keys::kF12)},
      {"a function key the PC lacks", Function(KEY_F(20)), PcKey{}},
      {"mouse", Function(KEY_MOUSE), PcKey{}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslateKey(c.key), c.expected);
  }
}

// The cursor block, the editing keys and the twelve function keys each
// reach the program as an extended key of their own, so that no two of them
// can be taken for one another or for a character.
TEST(TerminalKeysTest, EachKeyWithoutACharacterIsAnExtendedKeyOfItsOwn) {
  const int kKeys[] = {KEY_HOME, KEY_UP,   KEY_PPAGE, KEY_LEFT, KEY_RIGHT, KEY_END,   KEY_DOWN,  KEY_NPAGE,
                       KEY_IC,   KEY_DC,   KEY_BTAB,  KEY_B2,   KEY_F(1),  KEY_F(2),  KEY_F(3),  KEY_F(4),
                       KEY_F(5), KEY_F(6), KEY_F(7),  KEY_F(8), KEY_F(9),  KEY_F(10), KEY_F(11), KEY_F(12)};
  std::set<std::uint8_t> scan_codes;
  for (int key : kKeys) {
    SCOPED_TRACE(keyname(key));
    PcKey pc = TranslateKey(Function(key));
    EXPECT_EQ(pc.count, 2);
    EXPECT_EQ(pc.codes[0], 0);
    EXPECT_TRUE(scan_codes.insert(pc.codes[1]).second) << "the scan code of another key";
  }
}

// The keypad's corner keys and the Find and Select keys some terminals send
// for Home and End act as the keys of the cursor block they stand for.
TEST(TerminalKeysTest, KeypadAndEditingKeysActAsTheirCursorBlockTwins) {
  const std::pair<int, int> kTwins[] = {{KEY_A1, KEY_HOME},  {KEY_A3, KEY_PPAGE},  {KEY_C1, KEY_END},
                                        {KEY_C3, KEY_NPAGE}, {KEY_FIND, KEY_HOME}, {KEY_SELECT, KEY_END}};
  for (auto [key, twin] : kTwins) {
    SCOPED_TRACE(keyname(key));
    EXPECT_EQ(TranslateKey(Function(key)), TranslateKey(Function(twin)));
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
