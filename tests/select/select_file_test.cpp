// The file selection screen: its layout and colours, the keys that move the
// highlight, the ways out, the no-files prompt and the names as they are shown.
#include "select/select_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "select/select_screen.h"
#include "support/gif_builder.h"

namespace rastron::testing {
namespace {

using SelectFileTest = SelectScreenTest;

// 13 names, A.GIF to M.GIF: entries 0 to 12.
void MakeThirteen() {
  // At five to a row this fills rows 3 and 4 and leaves entries 10 to 12 on row 5. The tests of
  // the cursor keys depend on that short last row.
  for (char c = 'A'; c <= 'M'; ++c) MakeFile(std::string(1, c) + ".GIF");
}

// The keys that move the highlight from 0 to entry k.
std::string RightTimes(int k) {
  std::string keys;
  // Right goes on from the end of one row to the start of the next, so k presses reach entry k as
  // long as the list has that many.
  for (int i = 0; i < k; ++i) keys += Extended(keys::kRight);
  return keys;
}

TEST_F(SelectFileTest, DrawsTheSortedNamesFiveToARowUnderTheHeadingAboveTheTitleBox) {
  MakeThirteen();
  // With no keys the run ends at the first key wait, when the screen is fully drawn and entry 0 is
  // highlighted.
  Select("");
  EXPECT_EQ(Heading(), HeadingFor(std::filesystem::current_path()));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.GIF", "B.GIF", "C.GIF", "D.GIF", "E.GIF", "F.GIF", "G.GIF", "H.GIF",
                                                "I.GIF", "J.GIF", "K.GIF", "L.GIF", "M.GIF"}));
  // Cells start 16 columns apart, at 3 and 19, so 11 blanks follow the five letters of A.GIF.
  EXPECT_EQ(Row(3).substr(0, 24), "  A.GIF           B.GIF ");
  EXPECT_EQ(Row(5).substr(0, 23), "  K.GIF           L.GIF");
  EXPECT_EQ(Highlighted(), std::vector<int>{0});
  EXPECT_EQ(AttributeAt(1, 1), kHeadingAttribute);
  EXPECT_EQ(AttributeAt(3, 4), kNameAttribute);
  // A.GIF ends in column 7. The shift leaves only the background, which must already be the plain
  // 7 in column 8.
  EXPECT_EQ(AttributeAt(8, 3) >> 4, 7) << "the highlight covers the name only";
  EXPECT_EQ(AttributeAt(8, 4) >> 4, 7);
  EXPECT_EQ(AttributeAt(2, 22), kMessageAttribute);
  EXPECT_EQ(AttributeAt(80, 25) >> 4, 7);
  // The frame character is three bytes in UTF-8, so these 15 bytes cover 13 columns.
  EXPECT_EQ(Row(23).substr(0, 15), " \u2551RASTRON  V1");
  EXPECT_FALSE(pc::CurrentDisplay().CursorVisible());
}

TEST_F(SelectFileTest, TheListOfThirteenNamesMatchesItsGoldenScreen) {
  MakeThirteen();
  // Together with OLD.GIF these make 18 entries, and they bring mixed case, a shortened name, an
  // accented letter and characters without a glyph into the golden screen.
  MakeFiles({"Mixed.Gif", "a_rather_long_name_for_a_picture.gif", "caf\xC3\xA9.gif", "\xE6\x97\xA5\xE6\x9C\xAC.gif"});
  std::filesystem::create_directory("OLD.GIF");
  Select(Extended(keys::kEnd));
  std::string screen = Screen();
  // The temporary directory's name differs from run to run.
  const std::string shown = std::filesystem::current_path().string().substr(0, 24);
  std::string placeholder = "TEMPORARY" + std::string(shown.size() - 9, '.');
  screen.replace(screen.find(shown), shown.size(), placeholder);
  ExpectScreenMatchesGolden(screen, "select_file_list");
}

TEST_F(SelectFileTest, EightyNamesFillRowsThreeToEighteenAndLeaveTheBoxWhole) {
  // One name more than the list can hold. Counting from 100 gives every number three digits, so
  // the one left out is the last, N180.GIF.
  for (int k = 0; k < 81; ++k) MakeFile("N" + std::to_string(100 + k) + ".GIF");
  Select(Extended(keys::kEnd));
  EXPECT_EQ(Listed().size(), 80u);
  EXPECT_EQ(Highlighted(), std::vector<int>{79});
  // Entry 79 is on row 3 + 79 / 5 = 18, the lowest row the list can reach.
  EXPECT_EQ(RowOf(79), 18);
  // The rows between the list and the title box, and the one below the box, must stay blank even
  // with a full list.
  for (int row : {19, 20, 21, 25}) EXPECT_EQ(Row(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(Row(22).substr(0, 10), " \u2554\u2550\u2550");
  EXPECT_EQ(Row(24).substr(0, 10), " \u255A\u2550\u2550");
}

TEST_F(SelectFileTest, EachCursorKeyMovesTheHighlightByItsRule) {
  struct Case {
    const char* name;
    int names;
    int from;
    std::uint8_t key;
    int to;
  };
  // Up and Down move by five and stay put if no entry is there: from 7 to 12, but not from 8 to
  // 13. PgUp and PgDn go to the first or last entry of the same column, so 1 goes to 11 while 3
  // stops at 8. Left and Right move by one, across rows, and stop at the ends.
  constexpr Case kCases[] = {
      {"PgDn from 1", 13, 1, keys::kPageDown, 11},
      {"PgDn from 3", 13, 3, keys::kPageDown, 8},
      {"PgDn from 12", 13, 12, keys::kPageDown, 12},
      {"PgDn from 0", 13, 0, keys::kPageDown, 10},
      {"PgUp from 12", 13, 12, keys::kPageUp, 2},
      {"PgUp from 4", 13, 4, keys::kPageUp, 4},
      {"PgUp from 9", 13, 9, keys::kPageUp, 4},
      {"Up from 3", 13, 3, keys::kUp, 3},
      {"Up from 8", 13, 8, keys::kUp, 3},
      {"Down from 8", 13, 8, keys::kDown, 8},
      {"Down from 7", 13, 7, keys::kDown, 12},
      {"Down from 2", 13, 2, keys::kDown, 7},
      {"Right from 12", 13, 12, keys::kRight, 12},
      {"Right from 4", 13, 4, keys::kRight, 5},
      {"Left from 5", 13, 5, keys::kLeft, 4},
      {"Left from 0", 13, 0, keys::kLeft, 0},
      {"End", 13, 3, keys::kEnd, 12},
      {"Home", 13, 9, keys::kHome, 0},
      {"other extended key", 13, 6, keys::kF1, 6},
      {"Home alone", 1, 0, keys::kHome, 0},
      {"Up alone", 1, 0, keys::kUp, 0},
      {"PgUp alone", 1, 0, keys::kPageUp, 0},
      {"Left alone", 1, 0, keys::kLeft, 0},
      {"Right alone", 1, 0, keys::kRight, 0},
      {"End alone", 1, 0, keys::kEnd, 0},
      {"Down alone", 1, 0, keys::kDown, 0},
      {"PgDn alone", 1, 0, keys::kPageDown, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case needs a directory with only its own names, or the 13 files of earlier cases would
    // still be listed in the cases with one name.
    std::filesystem::remove_all("names");
    std::filesystem::create_directory("names");
    std::filesystem::current_path("names");
    if (c.names == 1) {
      MakeFile("ONLY.GIF");
    } else {
      MakeThirteen();
    }
    // The highlight is first walked to the starting entry with Right, and then the key under test
    // is pressed once.
    Select(RightTimes(c.from) + Extended(c.key));
    EXPECT_EQ(Highlighted(), std::vector<int>{c.to});
    EXPECT_EQ(static_cast<int>(Listed().size()), c.names);
    // The next case names its directory relative to this one, and it must not be standing in the
    // directory it removes.
    std::filesystem::current_path(directory_);
  }
}

TEST_F(SelectFileTest, EnterChoosesTheHighlightedNameAndEscapeLeaves) {
  MakeThirteen();
  struct Case {
    const char* name;
    std::string keys;
    int result;
    std::string file;
  };
  // Down and two Rights go from 0 to 5, 6 and 7, which is H.GIF. In the Escape case End has
  // highlighted M.GIF, yet the name must stay empty.
  const Case kCases[] = {
      {"Enter at once", "\r", 1, "A.GIF"},
      {"Enter after moves", Keys({keys::kDown, keys::kRight, keys::kRight}) + "\r", 1, "H.GIF"},
      {"plain keys are ignored", "xq5 \x08\r", 1, "A.GIF"},
      {"Escape", Keys({keys::kEnd}) + "\x1b", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Select(c.keys);
    EXPECT_EQ(select_result_, c.result);
    EXPECT_EQ(selected_name_, c.file);
  }
}

TEST_F(SelectFileTest, DInEitherCaseOpensTheDirectoryPromptInTheColoursOfTheLastName) {
  MakeThirteen();
  struct Case {
    const char* name;
    std::string keys;
    std::uint8_t attribute;
  };
  // The prompt clears the screen in the colours last written with. The last name is drawn last, so
  // they are normally those of a plain name, but after End that name is the highlighted one.
  const Case kCases[] = {
      {"upper case", "D", kNameAttribute},
      {"lower case", "d", kNameAttribute},
      {"last name highlighted", Extended(keys::kEnd) + "d", kHighlightAttribute},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Select(c.keys);
    // The run ended at the prompt's own key wait, before SelectFile could return.
    EXPECT_EQ(select_result_, -1);
    EXPECT_EQ(Row(1).substr(0, 23), "Enter New Directory ==>");
    EXPECT_EQ(Row(2), std::string(80, ' '));
    EXPECT_EQ(AttributeAt(1, 1), c.attribute);
    EXPECT_EQ(AttributeAt(80, 25), c.attribute);
    EXPECT_TRUE(pc::CurrentDisplay().CursorVisible());
    // This column counts from 0, unlike those given to AttributeAt: the prompt fills columns 1 to
    // 23, so the cursor stands on the 24th.
    EXPECT_EQ(pc::CurrentDisplay().cursor_column, 23);
  }
}

TEST_F(SelectFileTest, ADirectoryWithoutGifFilesOffersTheWayOutOrANewPath) {
  MakeFiles({"picture.png"});
  Select("");
  EXPECT_EQ(Row(1), std::string(80, ' '));
  const std::string shown = std::filesystem::current_path().string().substr(0, 24);
  // The fixed text is 24 characters and the path is cut to 24 more, which makes the 48 compared.
  EXPECT_EQ(Row(2).substr(0, 48), "No *.GIF Files Found in " + shown);
  EXPECT_EQ(Row(3).substr(0, 47), "Press ESC to exit or any key to enter new path.");
  EXPECT_EQ(AttributeAt(1, 2), kMessageAttribute);
  EXPECT_EQ(AttributeAt(1, 3), kMessageAttribute);

  Select("\x1b");
  EXPECT_EQ(select_result_, 0);

  // A cursor key leads to the prompt with nothing typed: its scan code (H
  // for Up, P for Down) is not taken as a character of the path.
  for (const std::string& keys : {std::string("x"), Extended(keys::kUp), Extended(keys::kDown)}) {
    SCOPED_TRACE(keys);
    Select(keys);
    EXPECT_EQ(select_result_, -1);
    // All 57 columns after the prompt must be blank, which shows that the key that opened it was
    // not echoed.
    EXPECT_EQ(Row(1), "Enter New Directory ==>" + std::string(57, ' '));
    EXPECT_EQ(AttributeAt(1, 1), kMessageAttribute) << "the whole prompt screen is white on red";
    EXPECT_EQ(AttributeAt(80, 25), kMessageAttribute);
  }
}

TEST_F(SelectFileTest, ACursorKeyAtTheNoFilesPromptLeadsToTheDirectoryTypedAfterIt) {
  std::filesystem::create_directory("sub");
  MakeFile("sub/A.GIF");
  // Were the scan code of Down taken as a letter, the path would be "Psub"; the change would then
  // fail with a tone and A.GIF would not be listed.
  RunWithKeys(Extended(keys::kDown) + "sub\r");
  EXPECT_TRUE(frontend_.Tones().empty());
  EXPECT_EQ(Heading(), HeadingFor(directory_ / "sub"));
  EXPECT_EQ(Listed(), std::vector<std::string>{"A.GIF"});
}

TEST_F(SelectFileTest, ARemovedCurrentDirectoryIsNotValidAndTheDirectoryPromptFollows) {
  MakeFiles({"HERE.GIF"});
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(directory_ / "gone");
  // No key is given, so the prompt must follow by itself.
  Select("");
  EXPECT_EQ(Row(1).substr(0, 23), "Enter New Directory ==>");
  // The clock of the headless machine has moved on by at least 500, so the program paused before
  // the prompt came up.
  EXPECT_GE(frontend_.Now(), 500);

  // The path is typed at once, with no key before it to open the prompt, and it is absolute
  // because the current directory no longer exists. The first return ends the line and the second
  // chooses the only file.
  Select(directory_.string() + "\r\r");
  EXPECT_EQ(select_result_, 1);
  EXPECT_EQ(selected_name_, "HERE.GIF");
}

TEST_F(SelectFileTest, NamesAreShownSafelyAndShortenedToTheirCellsButChosenWhole) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;  // code page 437
  };
  const std::string forty_one = std::string(37, 'p') + ".gif";
  // A cell holds 14 characters; a longer name shows its first 13 and the mark 0xAF. A valid
  // character without a glyph becomes one question mark, whatever its length in bytes, while
  // invalid bytes become one each. Control bytes are drawn as the glyphs of their codes and are
  // not acted on.
  const Case kCases[] = {
      {"fits its cell", "fourteen_c.gif", "fourteen_c.gif"},
      {"one too many", "fifteen_chr.gif", "fifteen_chr.g\xAF"},
      {"longer than 40", forty_one, "ppppppppppppp\xAF"},
      {"Latin letters", "caf\xC3\xA9.gif", "caf\x82.gif"},
      {"Greek and a box line", "\xCE\xB1\xE2\x95\x90.gif", "\xE0\xCD.gif"},
      {"no glyph in the code page", "\xE6\x97\xA5.gif", "?.gif"},
      {"not UTF-8", "\xFF\xC3.gif", "??.gif"},
      {"control bytes", "a\x1B[2J\x07\x7F.gif", "a\x1B[2J\x07\x7F.gif"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("names");
    std::filesystem::create_directory("names");
    std::filesystem::current_path("names");
    // The exclamation mark, 0x21, sorts before the first byte of every name in the cases, so the
    // name under test is always entry 1.
    MakeFiles({"!FIRST.GIF", c.file});
    Select(Extended(keys::kRight) + "\r");
    EXPECT_EQ(Cell(0), "!FIRST.GIF");
    EXPECT_EQ(Cell(1), c.shown);
    // The cell covers columns 19 to 32, so this looks at column 33, in the gap before the next
    // cell at 35.
    EXPECT_EQ(CodeAt(ColumnOf(1) + 14, RowOf(1)), ' ') << "nothing runs past the cell";
    EXPECT_EQ(select_result_, 1);
    // The choice returns the bytes of the file's name, not the shortened or converted text on the
    // screen, which could not open the file.
    EXPECT_EQ(selected_name_, c.file);
    std::filesystem::current_path(directory_);
  }
}

TEST_F(SelectFileTest, ANameInTheFifthColumnEndsAtTheScreensEdge) {
  MakeFiles({"1.gif", "2.gif", "3.gif", "4.gif", "5_a_very_long_name.gif", "6.gif"});
  Select("");
  EXPECT_EQ(Cell(4), "5_a_very_long\xAF");
  // The fifth cell starts at 3 + 16 * 4 = 67 and its 14th column is 80, the last on the screen.
  // One character more would run on into row 4, whose start is checked below.
  EXPECT_EQ(CodeAt(80, 3), 0xAF);
  EXPECT_EQ(Cell(5), "6.gif");
  EXPECT_EQ(Row(4).substr(0, 7), "  6.gif");
}

TEST_F(SelectFileTest, ALongNameIsViewedAndADirectoryNamedLikeAGifFileFailsToOpen) {
  GifPicture picture;
  picture.width = 4;
  picture.height = 2;
  picture.bits_per_pixel = 1;
  picture.colours = {0, 0, 0, 255, 255, 255};
  // Width 4 by height 2 needs eight pixels; each has index 1, the white one of the two colours.
  picture.pixels.assign(8, 1);
  // The name is 206 bytes long, far more than its cell shows, so opening it proves that the whole
  // name is passed on.
  const std::string long_name = std::string(200, 'v') + "\xC3\xA9.gif";
  WriteFile(long_name, BuildGif(picture));
  std::filesystem::create_directory("OLD.GIF");

  RunWithKeys("\r");  // OLD.GIF comes first in the list
  // The directory was listed as a match, so the failure appears only when the program tries to
  // open it as a picture.
  EXPECT_EQ(Row(1).substr(0, 18), "File open error...");
  EXPECT_EQ(last_exit_.code, 0);

  // The long name starts with v, which sorts after the O of OLD.GIF, so one Right reaches it.
  RunWithKeys(Extended(keys::kRight) + "\r");
  EXPECT_EQ(FileName, long_name);
  EXPECT_EQ(Row(1).find("File open error"), std::string::npos);
  // This text comes up only once the file has been opened, so the name worked in full.
  EXPECT_NE(Screen().find("Press any key to view GIF"), std::string::npos);
}

}  // namespace
}  // namespace rastron::testing
