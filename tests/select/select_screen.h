// A fixture for the file selection screen: real directories in the test's
// temporary folder, SelectFile run on the headless machine, and the list read
// back from the screen.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen/display.h"
#include "select/select_file.h"
#include "state/state.h"
#include "support/program_test.h"

namespace rastron::testing {

// The attributes of a name, of the highlighted name, of the heading and of the
// messages: text colour in the low four bits, background in the high.
constexpr std::uint8_t kNameAttribute = 0x71;
constexpr std::uint8_t kHighlightAttribute = 0x5E;
constexpr std::uint8_t kHeadingAttribute = 0x7E;
constexpr std::uint8_t kMessageAttribute = 0x4F;

// A small file of this name, in the current directory unless the name says otherwise.
inline void MakeFile(const std::filesystem::path& name) { std::ofstream(name).put('\0'); }
inline void MakeFiles(std::initializer_list<std::string> names) {
  for (const std::string& name : names) MakeFile(name);
}

class SelectScreenTest : public ProgramTest {
 protected:
  // Hides the cursor, as the main loop does, and runs SelectFile with the
  // keys; the run ends at the key wait after the last.
  void Select(const std::string& keys) {
    select_result_ = -1;
    selected_name_.clear();
    RunBody(
        [this] {
          SetCursorVisible(false);
          select_result_ = SelectFile() ? 1 : 0;
          selected_name_ = FileName;
          return 0;
        },
        keys);
  }

  // What the last SelectFile run by Select gave: -1 when the keys ran out
  // first, else 0 or 1; and FileName then.
  int select_result_ = -1;
  std::string selected_name_;

  // Column and row of entry k of the list.
  static int ColumnOf(int k) { return 3 + 16 * (k % 5); }
  static int RowOf(int k) { return 3 + k / 5; }

  // The code page 437 codes of entry k's cell, without trailing blanks.
  std::string Cell(int k) const {
    std::string text;
    for (int column = ColumnOf(k); column < ColumnOf(k) + 14; ++column) {
      text += static_cast<char>(CodeAt(column, RowOf(k)));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Every name on the screen, in index order.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (int k = 0; k < 80 && !Cell(k).empty(); ++k) names.push_back(Cell(k));
    return names;
  }

  // The entries drawn highlighted.
  std::vector<int> Highlighted() const {
    std::vector<int> found;
    for (int k = 0; k < 80; ++k) {
      if (AttributeAt(ColumnOf(k), RowOf(k)) == kHighlightAttribute) found.push_back(k);
    }
    return found;
  }

  // The heading's text for a directory, its path cut to 24 characters.
  static std::string HeadingFor(const std::filesystem::path& directory) {
    return "Current Directory is " + directory.string().substr(0, 24) + "   Press \"D\" to change the path.";
  }
  std::string Heading() const {
    std::string row = Row(1);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

// The text of keys: Escape, Enter and D are plain codes, the others extended.
inline std::string Keys(std::initializer_list<std::uint8_t> scan_codes) {
  std::string keys;
  for (std::uint8_t scan : scan_codes) keys += Extended(scan);
  return keys;
}

}  // namespace rastron::testing
