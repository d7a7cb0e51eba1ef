// The change of directory from the selection screen: good, failed and empty
// lines, long and relative paths, and the tone of a refused change.
#include "select/directory_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/frontends/headless/headless.h"
#include "select/select_screen.h"

namespace rastron::testing {
namespace {

using DirectoryChangeTest = SelectScreenTest;

// The directory is state of the whole process, so the tests read it back here to see where a run
// of SelectFile left it.
std::filesystem::path Here() { return std::filesystem::current_path(); }

TEST_F(DirectoryChangeTest, AGoodDirectoryIsListedWithoutATone) {
  MakeFiles({"TOP.GIF"});
  std::filesystem::create_directories("pictures/empty");
  MakeFile("pictures/INSIDE.GIF");
  struct Case {
    const char* name;
    std::string typed;
    std::filesystem::path directory;
    std::vector<std::string> listed;
  };
  const Case kCases[] = {
      {"relative", "pictures", directory_ / "pictures", {"INSIDE.GIF"}},
      {"absolute", (directory_ / "pictures").string(), directory_ / "pictures", {"INSIDE.GIF"}},
      {"up and down again", "pictures/../pictures/./", directory_ / "pictures", {"INSIDE.GIF"}},
      {"empty line", "", directory_, {"TOP.GIF"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case before may have left the process in pictures, where the relative name "pictures"
    // would not be found.
    std::filesystem::current_path(directory_);
    // D opens the prompt and the carriage return ends the line. The keys then run out at the next
    // key wait, so the screen still shows the new list.
    Select("D" + c.typed + "\r");
    // canonical resolves links and dots on both sides, so two spellings of the same directory
    // compare equal.
    EXPECT_EQ(std::filesystem::canonical(Here()), std::filesystem::canonical(c.directory));
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Heading(), HeadingFor(Here()));
    EXPECT_TRUE(frontend_.Tones().empty());
    EXPECT_FALSE(pc::CurrentDisplay().CursorVisible());
    frontend_.ClearTones();
  }

  std::filesystem::current_path(directory_);
  Select("Dpictures/empty\r");
  EXPECT_EQ(Row(2).substr(0, 24), "No *.GIF Files Found in ");
  // At the no-files prompt x only opens the directory prompt and is not part of the path; the two
  // dots then lead from empty up to pictures.
  Select("Dpictures/empty\rx..\r");
  EXPECT_EQ(Listed(), std::vector<std::string>{"INSIDE.GIF"}) << ".. from the no-files prompt";
}

TEST_F(DirectoryChangeTest, AFailedChangeSoundsTheToneAndListsTheDirectoryAgain) {
  // A plain file named "C:" exists here, so that case fails because the name is no directory. It
  // is missing from the list because it does not end in .GIF.
  MakeFiles({"STAY.GIF", "C:"});
  // The prompt keeps 57 characters, so "more" is dropped and the 57 that remain name nothing.
  const std::string too_long = std::string(kTypedDirectoryLength, 'n');
  struct Case {
    const char* name;
    std::string typed;
  };
  const Case kCases[] = {
      {"no such directory", "nowhere"},
      {"a drive letter", "C:"},
      {"a drive path", "C:\\GIFS"},
      {"a file, not a directory", "STAY.GIF"},
      {"longer than the line", too_long + "more"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case expects exactly one tone, so those of the case before must go first.
    frontend_.ClearTones();
    Select("D" + c.typed + "\r");
    EXPECT_EQ(Here(), directory_);
    EXPECT_EQ(Listed(), std::vector<std::string>{"STAY.GIF"});
    // An ASSERT, because the next lines index the first tone and must not run on an empty list.
    ASSERT_EQ(frontend_.Tones().size(), 1u);
    EXPECT_EQ(frontend_.Tones()[0].hertz, 220);
    EXPECT_EQ(frontend_.Tones()[0].duration_ms, 200);
  }
}

TEST_F(DirectoryChangeTest, TheWholeRowIsTypedAndALongCurrentPathIsComeBackTo) {
  // 57 characters: as many as fit after the prompt on its row.
  const std::string wide = "a_directory_whose_name_takes_the_whole_row_of_the_prompt_";
  // The prompt text takes 23 columns, which leaves 57 of the 80.
  ASSERT_EQ(wide.size(), kTypedDirectoryLength);
  const std::filesystem::path deep = directory_ / wide / "and_one_more_level_below_it";
  std::filesystem::create_directories(deep);
  MakeFile(deep / "DEEP.GIF");

  // The name already fills the line, so "ignored" is not taken; had it been, the directory would
  // not exist and a tone would sound.
  Select("D" + wide + "ignored\r");
  EXPECT_EQ(Here(), directory_ / wide) << "the rest of the line is dropped";
  EXPECT_EQ(Row(2).substr(0, 24), "No *.GIF Files Found in ");
  EXPECT_TRUE(frontend_.Tones().empty());

  // The starting path is far longer than the prompt could hold, so a refused change must come back
  // to it from the whole path in SavedDir, not from a shortened one.
  std::filesystem::current_path(deep);
  Select("Dnowhere\r");
  EXPECT_EQ(Here(), deep);
  EXPECT_EQ(SavedDir.View(), deep.string());
  EXPECT_EQ(Listed(), std::vector<std::string>{"DEEP.GIF"});
  EXPECT_EQ(Heading(), HeadingFor(deep));
  // The fixed text is 21 and 32 characters and the path is cut to 24, which makes 77 however deep
  // the directory is.
  EXPECT_EQ(Heading().size(), 77u);
}

TEST_F(DirectoryChangeTest, TypedCodePageCharactersNameUtf8Directories) {
  std::filesystem::create_directory("caf\xC3\xA9");
  MakeFile("caf\xC3\xA9/CAFE.GIF");
  // 0x82 is the code page 437 code of the letter whose UTF-8 form is the two bytes C3 A9 in the
  // directory's name.
  Select("Dcaf\x82\r");
  EXPECT_EQ(Here(), directory_ / "caf\xC3\xA9");
  EXPECT_EQ(Listed(), std::vector<std::string>{"CAFE.GIF"});
  EXPECT_TRUE(frontend_.Tones().empty());
}

TEST_F(DirectoryChangeTest, ThePromptEchoesTheLineWithTheCursorShownAndBackspaceRemoves) {
  MakeFiles({"A.GIF"});
  // No carriage return follows, so the run ends inside the prompt, with the line and the cursor
  // still on the screen.
  Select("Dpicturez\x08s");
  EXPECT_EQ(Row(1).substr(0, 31), "Enter New Directory ==>pictures");
  EXPECT_TRUE(pc::CurrentDisplay().CursorVisible());
}

}  // namespace
}  // namespace rastron::testing
