// The emulated PC's files: only regular files open for reading, a text file
// takes its name only once it is complete, and a directory search tells each
// entry's kind as its attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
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

// Checks the emulated PC's file calls against real files, links, pipes and signals of the host
// system. A text file is created, written and closed in that order, and its contents appear under
// the final name at the close. Names lists what is in the test's directory, which shows whether an
// unfinished file is still lying beside the real one. Signals that end a program are raised in a
// forked child, so the test process lives on to look at what was left.
class FilesTest : public ProgramTest {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order, so they are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesTest, OnlyRegularFilesOpenForReadingAndNothingWaits) {
  WriteFile("PLAIN.GIF", {'G', 'I', 'F'});
  // A plain open of a FIFO for reading waits until something opens it for writing, and nothing
  // here does.
  ASSERT_EQ(mkfifo("FIFO.GIF", 0644), 0);
  fs::create_directory("DIR.GIF");
  fs::create_symlink("PLAIN.GIF", "LINK.GIF");
  // A link is judged by what it leads to: LINK.GIF opens, but this one is refused like the FIFO
  // itself.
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
    // Runs for the refused names too, so closing a file that did not open has to be harmless.
    pc::Close(file);
  }
  // Cancels the pending alarm, which would otherwise end a later test in the same process.
  alarm(0);
}

TEST_F(FilesTest, ATextFileReplacesTheEarlierOneOnlyWhenClosed) {
  WriteFile("PLOT.RX1", {'o', 'l', 'd'});
  pc::TextFile file;
  ASSERT_TRUE(pc::CreateTextFile(file, "PLOT.RX1"));
  pc::WriteTextLine(file, std::string(10000, 'x'));
  // Until the close, a reader of the name still gets the old contents in full.
  EXPECT_EQ(ReadFile("PLOT.RX1"), "old");
  EXPECT_EQ(Names().size(), 2u) << "the new file is written beside the old one";
  pc::Close(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadFile("PLOT.RX1"), std::string(10000, 'x') + "\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"PLOT.RX1"});
  // Made with the usual permissions, not those of a private temporary file.
  mode_t mask = umask(0);
  // The mask can be read with umask only by setting it, so it is put back at once. A mask of 022,
  // for example, gives 0666 & ~022 = 0644 below.
  umask(mask);
  EXPECT_EQ(fs::status("PLOT.RX1").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(FilesTest, AReplacedFileKeepsItsModeAndOwner) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  // The modes differ from one another, so a single default for new files could not pass them all;
  // 0444 also expects a file without write permission to be replaced.
  const Case kCases[] = {
      {"PRIVATE.RX1", 0600, geteuid(), getegid()},
      {"SHARED.RX1", 0664, geteuid(), getegid()},
      {"READ-ONLY.RX1", 0444, geteuid(), getegid()},
      // Only root may give a file to another owner.
      {"OTHERS.RX1", 0640, geteuid() == 0 ? 1234u : geteuid(), geteuid() == 0 ? 4321u : getegid()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, {'o', 'l', 'd'});
    ASSERT_EQ(chown(c.name, c.owner, c.group), 0);
    ASSERT_EQ(chmod(c.name, c.mode), 0);
    pc::TextFile file;
    ASSERT_TRUE(pc::CreateTextFile(file, c.name));
    pc::WriteTextLine(file, "new");
    pc::Close(file);
    EXPECT_EQ(ReadFile(c.name), "new\r\n");
    struct stat info {};
    ASSERT_EQ(stat(c.name, &info), 0);
    // st_mode also holds the file type; 07777 keeps just the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
  }
}

TEST_F(FilesTest, AFileIsMadeInTheDirectoryHeldOpenWhereverItGoes) {
  fs::create_directory("before");
  pc::Directory directory;
  ASSERT_TRUE(pc::OpenDirectory(directory, "before"));
  // The handle stands for the directory itself, not its path, so the file made next lands under
  // the new name "after".
  fs::rename("before", "after");
  pc::TextFile file;
  ASSERT_TRUE(pc::CreateTextFile(file, "PLOT.RX1", directory));
  pc::WriteTextLine(file, "IN;");
  pc::Close(file);
  EXPECT_EQ(ReadFile("after/PLOT.RX1"), "IN;\r\n");
  // Once removed, it takes no file, and says why.
  fs::remove_all("after");
  EXPECT_FALSE(pc::CreateTextFile(file, "PLOT.RX1", directory));
  EXPECT_EQ(pc::FileFailureReason(), "No such file or directory");
  pc::Close(directory);
  EXPECT_FALSE(pc::OpenDirectory(directory, "missing"));
  EXPECT_EQ(pc::FileFailureReason(), "No such file or directory");
}

// A handler of the kind the terminal front-end installs: it does its part
// and lets the signal end the program.
void NoteAndEnd(int signal_number) {
  // A handler may call only functions that are safe at an arbitrary point of the program; write is
  // one of them, stream output is not.
  const char mark = 'T';
  (void)!write(STDERR_FILENO, &mark, 1);
  // With the default action back, the second raise ends the process by the signal itself, which
  // the parent reads from the wait status.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

TEST_F(FilesTest, ASignalThatEndsTheProgramWhileAFileIsWrittenRemovesTheUnfinishedFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool handler_before : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + (handler_before ? ", a handler installed before" : ""));
      WriteFile("PLOT.RX1", {'o', 'l', 'd'});
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The handler writes its mark to standard error, so this sends it through the pipe to the
        // parent.
        dup2(ends[1], STDERR_FILENO);
        // Installed before the file is created, so the file code finds a handler in place and has
        // to let it run as well as clean up.
        if (handler_before) signal(signal_number, NoteAndEnd);
        pc::TextFile file;
        // _exit leaves the child at once, without the exit handlers copied from the test process.
        // Code 1 means no file was made, 2 that the signal did not end the child.
        if (!pc::CreateTextFile(file, "PLOT.RX1")) _exit(1);
        pc::WriteTextLine(file, std::string(100000, 'x'));
        raise(signal_number);
        _exit(2);
      }
      // The parent's copy of the write end has to go first: while it is open, the read below would
      // wait forever on a child that writes nothing.
      close(ends[1]);
      char mark = 0;
      const bool handler_ran = read(ends[0], &mark, 1) == 1 && mark == 'T';
      close(ends[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), signal_number);
      EXPECT_EQ(handler_ran, handler_before);
      // Just the old file is left, so the unfinished one was removed whether or not a handler was
      // there before.
      EXPECT_EQ(Names(), std::vector<std::string>{"PLOT.RX1"});
      EXPECT_EQ(ReadFile("PLOT.RX1"), "old");
    }
  }
}

TEST_F(FilesTest, AnIgnoredSignalStaysIgnoredWhileAFileIsWritten) {
  struct sigaction before {};
  signal(SIGHUP, SIG_IGN);
  pc::TextFile file;
  ASSERT_TRUE(pc::CreateTextFile(file, "PLOT.RX1"));
  // If creating the file had replaced the ignored setting with an ending handler, the test process
  // would stop here.
  raise(SIGHUP);
  pc::WriteTextLine(file, "IN;");
  pc::Close(file);
  EXPECT_EQ(ReadFile("PLOT.RX1"), "IN;\r\n");
  // With a null new action this only reads the current one, to see that closing the file left the
  // signal ignored.
  sigaction(SIGHUP, nullptr, &before);
  EXPECT_EQ(before.sa_handler, SIG_IGN);
  // Signal settings belong to the whole process, so the default is put back for the tests that
  // follow.
  signal(SIGHUP, SIG_DFL);
}

// Every entry a search with mask finds, by name, with its attributes.
std::map<std::string, int> SearchFinds(std::string_view mask, std::uint8_t attributes) {
  std::map<std::string, int> found;
  pc::SearchRec record;
  // The record carries the search from FindFirst to each FindNext, and a code other than kDosOk
  // ends it. An empty result means the first call already found nothing.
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
  // A link to a directory counts as a directory, and one whose target is missing counts as a file.
  // The dot file is absent even with kAnyFile, because this mask does not match a leading dot.
  EXPECT_EQ(SearchFinds("*.GIF", pc::kAnyFile), (std::map<std::string, int>{
                                                    {"DANGLING.GIF", kFile},
                                                    {"DIR.GIF", kDirectory},
                                                    {"DIRLINK.GIF", kDirectory},
                                                    {"FILELINK.GIF", kFile},
                                                    {"PLAIN.GIF", kFile},
                                                }));
  EXPECT_EQ(SearchFinds(".*.GIF", pc::kAnyFile),
            (std::map<std::string, int>{{".DOT.GIF", kFile | pc::kHiddenAttribute}}));
  // The name matches, so what leaves the result empty is the hidden attribute, which 0 does not
  // ask for.
  EXPECT_TRUE(SearchFinds(".*.GIF", 0).empty());
  // Without the directory and hidden bits in the mask, those entries are passed over.
  EXPECT_EQ(SearchFinds("*.GIF", 0),
            (std::map<std::string, int>{{"DANGLING.GIF", kFile}, {"FILELINK.GIF", kFile}, {"PLAIN.GIF", kFile}}));
}

}  // namespace
}  // namespace rastron
