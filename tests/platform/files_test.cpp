// The emulated PC's files: only regular files open for reading, a text file
// takes its name only once it is complete, and a directory search tells each
// entry's kind as its attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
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

// Every entry a search with mask finds, by name, with its attributes.
std::map<std::string, int> SearchFinds(std::string_view mask, std::uint8_t attributes) {
  std::map<std::string, int> found;
  pc::SearchRec record;
  for (int code = pc::FindFirst(mask, attributes, record); code == pc::kDosOk; code = pc::FindNext(record))
    found[std::string(record.Name())] = record.attributes;
  return found;
}

TEST_F(FilesTest, ASearchTellsDirectoriesLinksAndHiddenEntriesApart) {
  WriteFile("PLAIN.GIF", {'G'});
  WriteFile(".DOT.GIF", {'G'});
  fs::create_directory("DIR.GIF");
  fs::create_directory("target");
  fs::create_symlink("PLAIN.GIF", "FILELINK.GIF");
  fs::create_symlink("target", "DIRLINK.GIF");
  fs::create_symlink("MISSING", "DANGLING.GIF");
  constexpr int kFile = pc::kArchiveAttribute, kDirectory = pc::kDirectoryAttribute;
  EXPECT_EQ(SearchFinds("*.GIF", pc::kAnyFile), (std::map<std::string, int>{
                                                    {"DANGLING.GIF", kFile},
                                                    {"DIR.GIF", kDirectory},
                                                    {"DIRLINK.GIF", kDirectory},
                                                    {"FILELINK.GIF", kFile},
                                                    {"PLAIN.GIF", kFile},
                                                }));
  EXPECT_EQ(SearchFinds(".*.GIF", pc::kAnyFile),
            (std::map<std::string, int>{{".DOT.GIF", kFile | pc::kHiddenAttribute}}));
  EXPECT_TRUE(SearchFinds(".*.GIF", 0).empty());
  // Without the directory and hidden bits in the mask, those entries are passed over.
  EXPECT_EQ(SearchFinds("*.GIF", 0),
            (std::map<std::string, int>{{"DANGLING.GIF", kFile}, {"FILELINK.GIF", kFile}, {"PLAIN.GIF", kFile}}));
}

}  // namespace
}  // namespace rastron
