// The headless front-end's snapshots: written as every file of the program
// is, never through a link, and a run whose snapshot cannot be written ends
// with a message and a status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/binary_run.h"
#include "support/private_mounts.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

class SnapshotTest : public ProgramTest {
 protected:
  // A headless run with these keys and arguments (by default it waits for
  // one key, on the file list, and ends).
  Outcome Run(const std::string& keys = "", const std::string& arguments = "") {
    std::ofstream(directory_ / ".keys", std::ios::binary) << keys;
    const std::string command = "cd '" + directory_.string() +
                                "' && env RASTRON_FRONTEND=headless RASTRON_SNAPSHOT=shots " + RASTRON_BINARY + " " +
                                arguments + " < .keys > .out 2> .err";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.err = Slurp(directory_ / ".err");
    return outcome;
  }

  // The names in the snapshot directory.
  std::vector<std::string> Shots() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_ / "shots")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  bool IsPng(const fs::path& path) const { return Slurp(path).starts_with("\x89PNG\r\n\x1a\n"); }
};

TEST_F(SnapshotTest, ALinkPlantedUnderASnapshotsNameIsReplacedNotWrittenThrough) {
  fs::create_directory(directory_ / "shots");
  std::ofstream(directory_ / "precious") << "keep";
  fs::create_symlink("../precious", directory_ / "shots" / "0001.png");
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Slurp(directory_ / "precious"), "keep");
  EXPECT_EQ(KindOf(directory_ / "shots" / "0001.png"), "file");
  EXPECT_TRUE(IsPng(directory_ / "shots" / "0001.png"));
}

TEST_F(SnapshotTest, AChangeOfDirectoryInTheProgramLeavesTheSnapshotsWhereTheyWere) {
  fs::create_directories(directory_ / "shots");
  fs::create_directories(directory_ / "sub" / "shots");
  // Typed at the file list, or named on the command line.
  struct Case {
    std::string keys, arguments;
  };
  const Case kCases[] = {{"Dsub\r", ""}, {"", "sub"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys + c.arguments);
    const Outcome outcome = Run(c.keys, c.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(Shots().empty());
    EXPECT_TRUE(fs::is_empty(directory_ / "sub" / "shots"));
    fs::remove_all(directory_ / "shots");
    fs::create_directories(directory_ / "shots");
  }
}

TEST_F(SnapshotTest, ASnapshotThatCannotBeWrittenEndsTheRunWithItsReason) {
  ASSERT_TRUE(EnterPrivateMounts()) << "a private mount namespace needs root";
  struct Case {
    std::string name;
    std::string size;  // of the snapshot directory's file system
    void (*prepare)(const fs::path& shots);
    std::string message;
  };
  const Case kCases[] = {
      {"a device under the name", "1m",
       [](const fs::path& shots) { ASSERT_EQ(mknod((shots / "0001.png").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
       "cannot write the snapshot shots/0001.png: not a regular file"},
      {"a FIFO under the name", "1m",
       [](const fs::path& shots) { ASSERT_EQ(mkfifo((shots / "0001.png").c_str(), 0644), 0); },
       "cannot write the snapshot shots/0001.png: not a regular file"},
      {"a full disk", "64k",
       [](const fs::path& shots) {
         std::ofstream filler(shots / "filler", std::ios::binary);
         const std::string block(4096, 'x');
         while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
         }
       },
       "cannot write the snapshot shots/0001.png: No space left on device"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MemoryFileSystem shots(directory_ / "shots", c.size);
    ASSERT_TRUE(shots.Mounted());
    c.prepare(directory_ / "shots");
    const std::string before = KindOf(directory_ / "shots" / "0001.png");
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "rastron: " + c.message + "\n");
    // Nothing half-written is left, and what was there stays.
    EXPECT_EQ(KindOf(directory_ / "shots" / "0001.png"), before);
    for (const std::string& name : Shots()) EXPECT_FALSE(name.starts_with(".")) << name;
  }
}

}  // namespace
}  // namespace rastron::testing
