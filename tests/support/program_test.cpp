// The headless program fixture.
#include "support/program_test.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/main_loop.h"

namespace rastron::testing {
namespace {

// The body run by RunBody, handed over through this one pointer because
// RunProgram takes a plain function.
const std::function<int()>* Body = nullptr;

// Body points at the caller's own function object, so it is good only while RunBody or RunBodyOn
// is still running. The reset comes first so that globals changed by an earlier run in the same
// process do not reach this one.
int RunBodyAfterReset() {
  ResetProgramState();
  return (*Body)();
}

}  // namespace

void ProgramTest::SetUp() {
  previous_directory_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "rastron-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in pattern, so directory_ is taken from pattern
  // only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  directory_ = pattern;
  std::filesystem::current_path(directory_);
  // A value inherited from the environment would otherwise reach the run; a test that wants one
  // sets it after SetUp.
  unsetenv("RASTRON_FREE_MEMORY");
}

void ProgramTest::TearDown() {
  std::filesystem::current_path(previous_directory_);
  std::error_code ignored;
  // Without owner rights on the directory, its entries could not be listed or removed. Errors go
  // to ignored, so cleaning up does not throw.
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(directory_, ignored);
}

int ProgramTest::RunWithKeys(std::string_view keys) { return RunBody(RastronMain, keys); }

int ProgramTest::RunBody(const std::function<int()>& body, std::string_view keys) {
  frontend_.Script(keys);
  Body = &body;
  int code = pc::RunProgram(frontend_, RunBodyAfterReset);
  last_exit_.code = code;
  // Read after the run, since it tells what became of the script during it.
  last_exit_.input_ended = frontend_.InputEnded();
  return code;
}

// Scripts no keys and leaves last_exit_ as it was.
int ProgramTest::RunBodyOn(pc::Frontend& frontend, const std::function<int()>& body) {
  Body = &body;
  return pc::RunProgram(frontend, RunBodyAfterReset);
}

std::string ProgramTest::Row(int row) const { return pc::TextRowUtf8(pc::CurrentDisplay(), row - 1); }

std::string ProgramTest::Screen() const {
  std::string screen;
  for (int row = 1; row <= pc::kTextRows; ++row) screen += Row(row) + "\n";
  return screen;
}

std::uint8_t ProgramTest::AttributeAt(int column, int row) const {
  // Cells lie row by row from 0: with 80 columns, column 3 of row 2 is (2 - 1) * 80 + 3 - 1 = 82.
  // Nothing checks the range.
  return pc::CurrentDisplay().text[static_cast<std::size_t>((row - 1) * pc::kTextColumns + column - 1)].attribute;
}

std::uint8_t ProgramTest::CodeAt(int column, int row) const {
  return pc::CurrentDisplay().text[static_cast<std::size_t>((row - 1) * pc::kTextColumns + column - 1)].code;
}

void ProgramTest::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(directory_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty text.
std::string ProgramTest::ReadFile(const std::string& name) const {
  std::ifstream in(directory_ / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ExpectScreenMatchesGolden(const std::string& screen, const std::string& name) {
  std::filesystem::path path = std::filesystem::path(RASTRON_SOURCE_DIR) / "tests" / "golden" / (name + ".txt");
  const char* update = std::getenv("RASTRON_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << screen;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // A failed ASSERT leaves this function only; the calling test goes on.
  ASSERT_TRUE(in) << "no golden file " << path << "; run with RASTRON_UPDATE_GOLDEN=1 to make it";
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(screen, golden.str()) << "screen differs from " << path;
}

}  // namespace rastron::testing
