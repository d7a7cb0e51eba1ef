// The emulated PC's files: only regular files open for reading, and a text
// file takes its name only once it is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/program_test.h"

namespace rastron {
namespace {

namespace fs = std::filesystem;
using testing::ProgramTest;

class FilesTest : public ProgramTest {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesTest, OnlyRegularFilesOpenForReadingAndNothingWaits) {
  WriteFile("PLAIN.GIF", {'G', 'I', 'F'});
  ASSERT_EQ(mkfifo("FIFO.GIF", 0644), 0);
  fs::create_directory("DIR.GIF");
  fs::create_symlink("PLAIN.GIF", "LINK.GIF");
  fs::create_symlink("FIFO.GIF", "FIFOLINK.GIF");
  fs::create_symlink("/dev/null", "DEVICE.GIF");
  struct Case {
    const char* name;
    bool opens;
  };
  const Case kCases[] = {
      {"PLAIN.GIF", true}, {"LINK.GIF", true},    {"FIFO.GIF", false},    {"FIFOLINK.GIF", false},
      {"DIR.GIF", false},  {"DEVICE.GIF", false}, {"MISSING.GIF", false},
  };
  // A FIFO that held the open would end the tests here, loudly.
  alarm(20);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pc::File file;
    EXPECT_EQ(pc::OpenForReading(file, c.name), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    pc::Close(file);
  }
  alarm(0);
}

TEST_F(FilesTest, ATextFileReplacesTheEarlierOneOnlyWhenClosed) {
  WriteFile("PLOT.RX1", {'o', 'l', 'd'});
  pc::TextFile file;
  ASSERT_TRUE(pc::CreateTextFile(file, "PLOT.RX1"));
  pc::WriteTextLine(file, std::string(10000, 'x'));
  EXPECT_EQ(ReadFile("PLOT.RX1"), "old");
  EXPECT_EQ(Names().size(), 2u) << "the new file is written beside the old one";
  pc::Close(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadFile("PLOT.RX1"), std::string(10000, 'x') + "\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"PLOT.RX1"});
  // Made with the usual permissions, not those of a private temporary file.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status("PLOT.RX1").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

}  // namespace
}  // namespace rastron
