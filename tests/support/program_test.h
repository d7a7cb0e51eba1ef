// A fixture that runs the program, or a part of it, on the headless
// front-end in a fresh temporary directory, and reads back the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontends/headless/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace rastron::testing {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the whole program with these key codes scripted; returns the exit code.
  int RunWithKeys(std::string_view keys);
  // Runs body (a function or a lambda that may capture the test's values) on
  // the machine with the keys scripted, the program's state reset first;
  // returns the exit code.
  int RunBody(const std::function<int()>& body, std::string_view keys = {});
  // Runs body as RunBody does, on another front-end than the fixture's.
  static int RunBodyOn(pc::Frontend& frontend, const std::function<int()>& body);

  // Row 1 to 25 of the text screen as UTF-8.
  std::string Row(int row) const;
  // The whole text screen, 25 lines of 80 characters.
  std::string Screen() const;
  // The attribute of the cell at column, row (1-based).
  std::uint8_t AttributeAt(int column, int row) const;
  std::uint8_t CodeAt(int column, int row) const;

  // Writes a file into the temporary directory.
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  // The text of a file in the temporary directory, as bytes.
  std::string ReadFile(const std::string& name) const;

  std::filesystem::path directory_;
  pc::HeadlessFrontend frontend_;
  pc::ProgramExit last_exit_;
  std::string final_words_;

 private:
  std::filesystem::path previous_directory_;
};

// Compares a screen with a golden file of 25 lines (tests/golden/NAME.txt);
// with RASTRON_UPDATE_GOLDEN=1 set, writes the golden file instead.
void ExpectScreenMatchesGolden(const std::string& screen, const std::string& name);

// The PC's key codes by name, for the keys the tests script.
namespace keys = pc::keys;
// Enter and Escape as characters of a script.
constexpr char kEnter = static_cast<char>(keys::kEnter);
constexpr char kEscape = static_cast<char>(keys::kEscape);

// The text of the key codes of an extended key: 0 and its scan code.
inline std::string Extended(std::uint8_t scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace rastron::testing
