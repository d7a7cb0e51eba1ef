// A signal that ends the program while a plot is written, from the command
// line and from the D key: no unfinished file is left, and each earlier file
// is either whole as it was or whole as the new plot made it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot/plot_scene.h"
#include "support/binary_run.h"
#include "support/program_test.h"
#include "support/signal_while_writing.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSunset = std::string(RASTRON_SOURCE_DIR) + "/samples/SUNSET.GIF";
// What the earlier plot's files hold.
const std::string kEarlier = "the earlier plot\r\n";
// The outputs of a plot of SUNSET.GIF with one pen to a file, in the order
// they are written, and how a whole one ends.
struct Output {
  const char* name;
  std::string_view whole_end;
};
const Output kOutputs[] = {
    {"SUNSET.RX1", "SP0;\r\n"},   {"SUNSET.RX2", "SP0;\r\n"}, {"SUNSET.RX3", "SP0;\r\n"},
    {"SUNSET.RX4", "SP0;\r\n"},   {"SUNSET.RX5", "SP0;\r\n"}, {"SUNSET.png", "IEND\xae\x42\x60\x82"},
    {"SUNSET.svg", "</svg>\r\n"},
};

class SignalDuringPlotTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::copy_file(kSunset, directory_ / "SUNSET.GIF");
    for (const Output& output : kOutputs) std::ofstream(directory_ / output.name, std::ios::binary) << kEarlier;
  }

  // Starts the program in the test's directory with these arguments, keys
  // from the file keys.
  pid_t Start(const std::string& arguments, const std::string& keys) {
    std::ofstream(directory_ / ".keys", std::ios::binary) << keys;
    const std::string command = "cd '" + directory_.string() + "' && RASTRON_FRONTEND=headless exec " + RASTRON_BINARY +
                                " " + arguments + " < .keys > /dev/null 2> .err";
    // Started below the watch that follows it.
    return SpawnShell(command);
  }

  // Runs the program until the signal reaches it while its count-th file is
  // written (trying again when the file was done before it could be
  // stopped), then checks what it left.
  void SignalWhileWriting(const std::string& arguments, const std::string& keys, int count, int signal_number) {
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      TemporaryFileWatch watch(directory_);
      const pid_t pid = Start(arguments, keys);
      ASSERT_GT(pid, 0);
      watch.Follow(pid);
      caught = watch.SignalWhileWriting(pid, count, signal_number);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      if (caught) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status) << ": "
                                         << Slurp(directory_ / ".err");
        EXPECT_EQ(WTERMSIG(status), signal_number);
      }
      ExpectNothingUnfinished();
    }
    EXPECT_TRUE(caught) << "the signal never reached the program while a file was unfinished";
  }

  void ExpectNothingUnfinished() {
    EXPECT_EQ(UnfinishedFiles(directory_), std::vector<std::string>{});
    for (const Output& output : kOutputs) {
      const std::string bytes = Slurp(directory_ / output.name);
      EXPECT_TRUE(bytes == kEarlier || bytes.ends_with(output.whole_end)) << output.name << " is not whole";
    }
  }
};

struct SignalCase {
  const char* name;
  int signal_number;
};
constexpr SignalCase kSignals[] = {{"interrupt", SIGINT}, {"termination", SIGTERM}, {"hang-up", SIGHUP}};

TEST_F(SignalDuringPlotTest, FromTheCommandLineWhileEachKindOfFileIsWritten) {
  struct Case {
    const char* name;
    int count;  // which file is being written
  };
  const Case kCases[] = {
      {"the first plot file", 1}, {"the third plot file", 3}, {"the preview", 6}, {"the SVG file", 7}};
  for (const SignalCase& s : kSignals) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(s.name) + " while writing " + c.name);
      SignalWhileWriting("--plot SUNSET.GIF --pens 1 --preview SUNSET.png --svg", "", c.count, s.signal_number);
    }
  }
}

TEST_F(SignalDuringPlotTest, FromTheDialogOfTheHeadlessRun) {
  const std::string keys = "\r D" + DialogKeys(1, 0) + "\x1b\x1b";
  for (const SignalCase& s : kSignals) {
    for (int count : {1, 2}) {
      SCOPED_TRACE(std::string(s.name) + " while writing plot file " + std::to_string(count));
      SignalWhileWriting("", keys, count, s.signal_number);
    }
  }
}

}  // namespace
}  // namespace rastron::testing
