// The plot command: the set-up dialog, the plot files byte for byte, the pen
// order, and the ways a plot can end early.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "plot_scene.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// Each test builds a small picture, feeds the plot command a scripted string of keys, and then
// inspects what remains: files in the test's directory, the text screen, the display and the
// program's globals. Whether the script covers the last key wait decides what can be seen, since a
// finished run puts the picture back while a script that runs out leaves the text screen standing.
// Expected files are spelled out as lines or built by the helpers for seven pens. Cases in a table
// share one directory, so each loop that writes files also clears them.
constexpr std::uint8_t kYellowOnBlack = 0x0E;
constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kYellowOnRed = 0x4E;
constexpr std::uint8_t kWhiteOnRed = 0x4F;

// A picture with one short strip of each pen's colour: pen p at column 10p
// of row p, two pixels long; entry 7 is white and fills the rest.
PlotScene SevenPenPicture() {
  // Black to yellow stand in pen order at entries 0 to 6, so a strip's entry number is also its
  // pen number, which SevenPenFiles relies on.
  PlotScene scene;
  scene.colour_count = 8;
  scene.colours = {kBlack, kBlue, kGreen, kCyan, kRed, kViolet, kYellow, kWhite};
  scene.background = 7;
  for (int p = 0; p < 7; ++p) scene.strips.push_back({10 * p, p, 2, static_cast<std::uint8_t>(p)});
  return scene;
}

// The y axis points up, so row p lies at 200 - p, and a run ends one past its last pixel. Pen 3
// gives PA30,197;PD;PA32,197;PU; for pixels 30 and 31.
std::string SevenPenRun(int p) {
  return "PA" + std::to_string(10 * p) + "," + std::to_string(200 - p) + ";PD;PA" + std::to_string(10 * p + 2) + "," +
         std::to_string(200 - p) + ";PU;";
}

// The plot files of SevenPenPicture with this many pens per file.
std::vector<std::pair<std::string, std::vector<std::string>>> SevenPenFiles(int pens) {
  std::vector<std::pair<std::string, std::vector<std::string>>> files;
  for (int p = 0; p < 7; ++p) {
    // With 3 pens per file, pens 0-2 go to RX1, 3-5 to RX2 and 6 alone to RX3. The new file's
    // number is taken from the list's size before the entry is added.
    if (p % pens == 0) {
      files.push_back({"PICTURE.RX" + std::to_string(files.size() + 1), {}});
      // The set-up line stands in the first file alone; later files begin straight with a pen
      // selection.
      if (p == 0) files.back().second.push_back("IN;SC0,320,0,200;");
    }
    files.back().second.push_back("SP" + std::to_string(p % pens + 1) + ";");
    files.back().second.push_back(SevenPenRun(p));
    // A file closes after its last slot or after the last pen. With 8 pens per file the first
    // condition is never met, so p == 6 has to supply the closing SP0.
    if (p % pens == pens - 1 || p == 6) files.back().second.push_back("SP0;");
  }
  return files;
}

// The literal is cut after each \xFE because a hex escape takes in every hex digit that follows:
// joined to "Black", the B would become part of the escape.
const std::string kAllSevenPenOrder =
    " Pen Order >>> \xFE"
    "Black \xFE"
    "Blue \xFE"
    "Green \xFE"
    "Cyan \xFE"
    "Red \xFE"
    "Violet \xFE"
    "Yellow ";

// Columns and rows count from 1 in CodeAt, AttributeAt and TextAt, while the string from Row is
// indexed from 0: column 45 is Row(4)[44].
class PlotTest : public ProgramTest {
 protected:
  // The character codes of the screen from column, row on.
  std::string TextAt(int column, int row, std::size_t length) const {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(CodeAt(column + static_cast<int>(i), row));
    return text;
  }

  // The two framed boxes under a finished plot: the pen order centred on row
  // 13 and the note on row 15, white on red.
  void ExpectPenOrderBoxes(const std::string& pen_order) const {
    // This is the column of the left frame; the text starts one further on. For 27 characters it
    // is (80 - 27) / 2 = 26, with the right frame at 26 + 27 + 1 = 54.
    const int column = (80 - static_cast<int>(pen_order.size())) / 2;
    EXPECT_EQ(CodeAt(column, 12), 0xC9);
    EXPECT_EQ(CodeAt(column + static_cast<int>(pen_order.size()) + 1, 12), 0xBB);
    EXPECT_EQ(CodeAt(column, 13), 0xBA);
    EXPECT_EQ(TextAt(column + 1, 13, pen_order.size()), pen_order);
    EXPECT_EQ(CodeAt(column + static_cast<int>(pen_order.size()) + 1, 13), 0xBA);
    EXPECT_EQ(AttributeAt(column + 1, 13), kWhiteOnRed);
    // The note is 43 characters long, so the same centring puts its frame at (80 - 43) / 2 = 18.
    // Its top edge is on row 14, directly below the pen-order text, so no bottom edge of the upper
    // box is checked here.
    EXPECT_EQ(CodeAt(18, 14), 0xC9);
    EXPECT_EQ(TextAt(19, 15, 43), " Note The Pen Order and then Press Any Key ");
    EXPECT_EQ(CodeAt(18, 16), 0xC8);
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(directory_ / name); }

  // The names in the test's directory, sorted.
  std::vector<std::string> Names() const {
    // Directory iteration has no fixed order, so the sort is what makes the result comparable with
    // an expected list.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Returns kPlotsDone when the body runs to its end, and 0 when the keys run out while the
  // program still waits for one.
  int Plot(const PlotScene& scene, const std::string& keys) { return RunBody(PlotSceneBody(scene), keys); }
};

TEST_F(PlotTest, SixPensSingleStrokeDrawEveryRunWithItsPenInOneFile) {
  PlotScene scene = StripsAndCornerPicture();
  // The first Enter accepts 6 pens, the second accepts mode 0, the space gives the go-ahead and
  // the Escape answers the wait under the pen order.
  ASSERT_EQ(Plot(scene, "\r\r \x1b"), kPlotsDone);
  const std::string expected = CrLfLines({
      "IN;SC0,320,0,200;",
      "SP1;",
      "PA0,195;PD;PA320,195;PU;",
      "PA319,1;PD;PA320,1;PU;",
      "SP2;",
      "PA10,200;PD;PA13,200;PU;",
      "SP0;",
  });
  // The size includes a CR and LF on each of the 7 lines: 99 characters of text and 14 of line
  // ends.
  EXPECT_EQ(expected.size(), 113u);
  EXPECT_EQ(ReadFile("PICTURE.RX1"), expected);
  EXPECT_FALSE(Exists("PICTURE.RX2"));
  EXPECT_EQ(FileName, "PICTURE.RX1");
  EXPECT_EQ(PenCount, 6);
  EXPECT_EQ(PlotMode, 0);
  // The picture is back, in the file's colours.
  EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Mcga256);
  EXPECT_TRUE(std::equal(ScreenSave.begin(), ScreenSave.end(), pc::CurrentDisplay().video_memory.begin()));
}

TEST_F(PlotTest, TheScreenUnderThePenOrderNamesThePensUsed) {
  PlotScene scene = StripsAndCornerPicture();
  // The plot's last key wait is the end of the script: the screen is as the
  // user sees it then.
  ASSERT_EQ(Plot(scene, "\r\r "), 0);
  // The progress line names all seven pens, used or not, whereas the pen-order box below lists
  // just the two that matched a colour.
  EXPECT_EQ(Row(24).substr(0, 65), "Plotting...Black...Blue...Green...Cyan...Red...Violet...Yellow...");
  EXPECT_EQ(AttributeAt(1, 24), kYellowOnBlack);
  ExpectPenOrderBoxes(
      " Pen Order >>> \xFE"
      "Black \xFE"
      "Red ");
  // Pins the frame to a fixed number, so an error in the helper's own centring formula would not
  // go unnoticed.
  EXPECT_EQ(CodeAt(26, 12), 0xC9);
  ExpectScreenMatchesGolden(Screen(), "plot_pen_order");
}

TEST_F(PlotTest, OnePenDoubleStrokeTakesAFileForEachPen) {
  PlotScene scene = StripsAndCornerPicture();
  ASSERT_EQ(Plot(scene, DialogKeys(1, 1)), kPlotsDone);
  // Double stroke doubles the y scale and draws each row twice, at 400 - 2r and 399 - 2r. Row 5
  // gives 390 and 389, and row 199 gives 2 and 1.
  const std::string first = CrLfLines({
      "IN;SC0,320,0,400;",
      "SP1;",
      "PA0,390;PD;PA320,390;PU;PA0,389;PD;PA320,389;PU;",
      "PA319,2;PD;PA320,2;PU;PA319,1;PD;PA320,1;PU;",
      "SP0;",
  });
  // Red is the second pen used but the first of its file, so it is SP1 again. There is no set-up
  // line: the scale sent with the first file still holds.
  const std::string second = CrLfLines({
      "SP1;",
      "PA10,400;PD;PA13,400;PU;PA10,399;PD;PA13,399;PU;",
      "SP0;",
  });
  EXPECT_EQ(first.size(), 127u);
  EXPECT_EQ(second.size(), 62u);
  EXPECT_EQ(ReadFile("PICTURE.RX1"), first);
  EXPECT_EQ(ReadFile("PICTURE.RX2"), second);
  EXPECT_FALSE(Exists("PICTURE.RX3"));
  EXPECT_EQ(FileName, "PICTURE.RX2");
}

TEST_F(PlotTest, FilesOfEachKindOfPicture) {
  PlotScene all_white;
  all_white.colours.assign(16, kWhite);

  // Three pens are used and none is black. Slots are counted over the used pens, so blue takes SP1
  // and, at 2 per file, red moves to RX2.
  PlotScene no_black;
  no_black.colour_count = 4;
  no_black.colours = {kWhite, kBlue, kGreen, kRed};
  no_black.strips = {{0, 0, 1, 1}, {0, 1, 1, 2}, {0, 2, 1, 3}};

  // Row 7: black at 0-2, blue at 3-4, black at 5 and 317-319; row 8 all blue.
  PlotScene runs;
  runs.colour_count = 4;
  runs.colours = {kWhite, kBlack, kBlue, kWhite};
  runs.strips = {{0, 7, 3, 1}, {3, 7, 2, 2}, {5, 7, 1, 1}, {317, 7, 3, 1}, {0, 8, 320, 2}};

  // No pixel has entry 2, yet its blue matches a pen. That pen still takes a slot and a place in
  // the pen order, with no strokes between SP2 and SP0.
  PlotScene unused_entry;
  unused_entry.colour_count = 4;
  unused_entry.colours = {kWhite, kBlack, kBlue, kWhite};
  unused_entry.strips = {{4, 0, 1, 1}};

  // Index 7 lies beyond a two-colour table: it matches no pen, whatever an
  // earlier picture left in the pen table's unused columns.
  PlotScene beyond_table;
  beyond_table.colour_count = 2;
  // Entries 2 to 7 are black although the count is 2. A match that ignored the count would add a
  // run from PA10 to PA15 to the file.
  beyond_table.colours = {kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack};
  beyond_table.strips = {{0, 0, 5, 1}, {10, 0, 5, 7}};

  struct Case {
    const char* name;
    const PlotScene* scene;
    int pens;
    int mode;
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    // Usually the file number after the last expected one, to show that the plot stopped there.
    std::vector<std::string> absent;
    std::string pen_order;
  };
  // The cases hold pointers to these pictures, so the pictures must outlive the table.
  const PlotScene seven = SevenPenPicture();
  const PlotScene strips = StripsAndCornerPicture();
  const std::vector<std::string> strips_runs = {"SP1;", "PA0,195;PD;PA320,195;PU;", "PA319,1;PD;PA320,1;PU;",
                                                "SP2;", "PA10,200;PD;PA13,200;PU;", "SP0;"};
  // Half and quarter page keep the strokes of the full page and change just the set-up line. The
  // picture's 320 by 200 units fill half of a 320 by 400 scale and a quarter of a 640 by 400 one.
  auto with_set_up = [&](const std::string& line) {
    std::vector<std::string> lines{line};
    lines.insert(lines.end(), strips_runs.begin(), strips_runs.end());
    return lines;
  };
  const std::string strips_order =
      " Pen Order >>> \xFE"
      "Black \xFE"
      "Red ";
  const Case kCases[] = {
      {"no pen used",
       &all_white,
       6,
       0,
       {{"PICTURE.RX1", {"IN;SC0,320,0,200;", "SP0;"}}},
       {"PICTURE.RX2"},
       " Pen Order >>> "},
      {"all seven pens, 6 per file", &seven, 6, 0, SevenPenFiles(6), {"PICTURE.RX3"}, kAllSevenPenOrder},
      {"all seven pens, 7 per file", &seven, 7, 0, SevenPenFiles(7), {"PICTURE.RX2"}, kAllSevenPenOrder},
      {"all seven pens, 8 per file", &seven, 8, 0, SevenPenFiles(8), {"PICTURE.RX2"}, kAllSevenPenOrder},
      {"all seven pens, 3 per file", &seven, 3, 0, SevenPenFiles(3), {"PICTURE.RX4"}, kAllSevenPenOrder},
      {"all seven pens, 1 per file: a seventh file RX7",
       &seven,
       1,
       0,
       SevenPenFiles(1),
       {"PICTURE.RX8"},
       kAllSevenPenOrder},
      {"no black: the first used pen is SP1",
       &no_black,
       2,
       0,
       {{"PICTURE.RX1",
         {"IN;SC0,320,0,200;", "SP1;", "PA0,200;PD;PA1,200;PU;", "SP2;", "PA0,199;PD;PA1,199;PU;", "SP0;"}},
        {"PICTURE.RX2", {"SP1;", "PA0,198;PD;PA1,198;PU;", "SP0;"}}},
       {"PICTURE.RX3"},
       " Pen Order >>> \xFE"
       "Blue \xFE"
       "Green \xFE"
       "Red "},
      {"runs on a row and to the right edge",
       &runs,
       6,
       0,
       {{"PICTURE.RX1",
         {"IN;SC0,320,0,200;", "SP1;", "PA0,193;PD;PA3,193;PU;", "PA5,193;PD;PA6,193;PU;", "PA317,193;PD;PA320,193;PU;",
          "SP2;", "PA3,193;PD;PA5,193;PU;", "PA0,192;PD;PA320,192;PU;", "SP0;"}}},
       {"PICTURE.RX2"},
       " Pen Order >>> \xFE"
       "Black \xFE"
       "Blue "},
      {"a pen matched by an entry no pixel uses",
       &unused_entry,
       6,
       0,
       {{"PICTURE.RX1", {"IN;SC0,320,0,200;", "SP1;", "PA4,200;PD;PA5,200;PU;", "SP2;", "SP0;"}}},
       {},
       " Pen Order >>> \xFE"
       "Black \xFE"
       "Blue "},
      {"pixels beyond the colour table",
       &beyond_table,
       6,
       0,
       {{"PICTURE.RX1", {"IN;SC0,320,0,200;", "SP1;", "PA0,200;PD;PA5,200;PU;", "SP0;"}}},
       {},
       " Pen Order >>> \xFE"
       "Black "},
      {"half page", &strips, 6, 2, {{"PICTURE.RX1", with_set_up("IN;RO90;IP;IW;SC0,320,0,400;")}}, {}, strips_order},
      {"quarter page", &strips, 6, 3, {{"PICTURE.RX1", with_set_up("IN;SC0,640,0,400;")}}, {}, strips_order},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Leave the last key wait unanswered to see the boxes above it.
    ASSERT_EQ(Plot(*c.scene, DialogKeys(c.pens, c.mode, 6, 0, false)), 0);
    ExpectPenOrderBoxes(c.pen_order);
    for (const auto& [name, lines] : c.files) EXPECT_EQ(ReadFile(name), CrLfLines(lines)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(FileName, c.files.back().first);
    // Without this, the seven files of the one-pen case would break the checks for absent files in
    // the cases after it.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) std::filesystem::remove(entry.path());
  }
}

TEST_F(PlotTest, StalePenTableColumnsDrawNothing) {
  PlotScene scene;
  scene.colour_count = 2;
  scene.colours = {kWhite, kBlack};
  scene.strips = {{0, 0, 5, 1}, {10, 0, 5, 7}};
  // An earlier picture with more colours matched index 7 to the black pen.
  ASSERT_EQ(RunBody(
                [&scene] {
                  ShowScene(scene);
                  // The first index is the pen and the second the colour entry. It is set after
                  // the picture is shown and before the plot, so the plot itself must cope with
                  // the stale mark.
                  PenMatch[0][7] = true;
                  RunPlotSequence();
                  return kPlotsDone;
                },
                DialogKeys(6, 0)),
            kPlotsDone);
  EXPECT_EQ(ReadFile("PICTURE.RX1"), CrLfLines({"IN;SC0,320,0,200;", "SP1;", "PA0,200;PD;PA5,200;PU;", "SP0;"}));
}

TEST_F(PlotTest, DialogAtTheLastPrompt) {
  PlotScene scene = StripsAndCornerPicture();
  // Both questions are answered and the go-ahead is not, so the whole dialog is still on the
  // screen.
  ASSERT_EQ(Plot(scene, "\r\r"), 0);
  EXPECT_EQ(AttributeAt(1, 4), kYellowOnBlack);
  EXPECT_EQ(AttributeAt(45, 4), kWhiteOnBlack);
  EXPECT_EQ(AttributeAt(18, 6), kWhiteOnBlack);
  EXPECT_EQ(AttributeAt(1, 24), kYellowOnBlack);
  EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Text);
  ExpectScreenMatchesGolden(Screen(), "plot_setup_dialog");
}

TEST_F(PlotTest, DialogCountersStepOnEveryCharacter) {
  struct Case {
    const char* name;
    std::string keys;
    std::string pen_row;   // row 4 from column 45 when the script runs out
    std::string mode_row;  // row 6 from column 18, empty when not yet asked
  };
  // Pens start at 6 and run from 1 to 8; modes start at 0 and run from 0 to 3. An extended key
  // arrives as two characters, so kUp and x make three steps: 6 to 7, to 8, to 1.
  const Case kCases[] = {
      {"first opening", "", "6", ""},
      {"one key", "a", "7", ""},
      {"escape is any key here", "\x1b", "7", ""},
      {"an extended key counts twice", Extended(keys::kUp), "8", ""},
      {"past 8 wraps to 1", Extended(keys::kUp) + "x", "1", ""},
      {"enter keeps the count", Extended(keys::kUp) + "x\r", "1", "Single Stroke 200 Lines - Full Page"},
      {"mode steps", "\r" + Extended(keys::kDown), "6", "Single Stroke 200 Lines - 1/2 Page "},
      {"mode 3", "\rxxx", "6", "Single Stroke 200 Lines - 1/4 Page "},
      {"past mode 3 wraps to 0", "\rxx\x1bx", "6", "Single Stroke 200 Lines - Full Page"},
      {"double stroke", "\rx", "6", "Double Stroke 400 Lines - Full Page"},
  };
  PlotScene scene = StripsAndCornerPicture();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Plot(scene, c.keys), 0);
    EXPECT_EQ(Row(4).substr(0, 44), "Number of pens that your plotter can hold...");
    // The space after the digit shows that the count takes up one column.
    EXPECT_EQ(Row(4).substr(44, 2), c.pen_row + " ");
    if (c.mode_row.empty()) {
      EXPECT_EQ(Row(6), std::string(80, ' '));
    } else {
      // The prompt has 17 characters and each mode text 35. The shorter page names end in a space,
      // which covers the last letter of "Full Page" when the text is redrawn in place.
      EXPECT_EQ(Row(6).substr(0, 52), "Lines per Page..." + c.mode_row);
    }
  }
}

TEST_F(PlotTest, EscapeAtTheLastPromptRestoresThePicture) {
  PlotScene scene = StripsAndCornerPicture();
  // A colour unlike the others, so that the register checks below can tell this entry's three
  // components apart.
  scene.colours[3] = {10, 20, 30};
  ASSERT_EQ(RunBody(
                [&scene] {
                  ShowScene(scene);
                  // The user lightened the picture and turned on the reduction.
                  for (RgbTriple& c : Palette) c = {50, 50, 50};
                  LoadPalette();
                  EightColors = true;
                  RunPlotSequence();
                  return kPlotsDone;
                },
                "xx\rx\r\x1b"),
            kPlotsDone);
  const pc::Display& display = pc::CurrentDisplay();
  EXPECT_EQ(display.mode, pc::VideoMode::Mcga256);
  EXPECT_TRUE(std::equal(ScreenSave.begin(), ScreenSave.end(), display.video_memory.begin()));
  EXPECT_EQ(Palette, FilePalette);
  // The registers hold three components per entry, so entry 3 starts at index 9. The values are
  // the file's own even though EightColors is still on.
  EXPECT_EQ(display.colour_registers[3 * 3 + 0], 10);
  EXPECT_EQ(display.colour_registers[3 * 3 + 1], 20);
  EXPECT_EQ(display.colour_registers[3 * 3 + 2], 30);
  EXPECT_EQ(display.colour_registers[2 * 3 + 0], 63);
  EXPECT_TRUE(EightColors);
  // The choices made before the Escape stay, and the flags follow them.
  EXPECT_EQ(PenCount, 8);
  EXPECT_EQ(PlotMode, 1);
  EXPECT_TRUE(DoubleStroke);
  EXPECT_FALSE(HalfPage || QuarterPage);
  EXPECT_FALSE(Exists("PICTURE.RX1"));
  EXPECT_EQ(FileName, "PICTURE.GIF");
}

TEST_F(PlotTest, ExtendedKeyAtTheLastPromptAlsoEndsTheFinalWait) {
  PlotScene scene = StripsAndCornerPicture();
  // The key's first character is taken as the go-ahead and its second ends the wait under the pen
  // order, so the run finishes without a further key.
  ASSERT_EQ(Plot(scene, "\r\r" + Extended(keys::kF10)), kPlotsDone);
  EXPECT_TRUE(Exists("PICTURE.RX1"));
}

TEST_F(PlotTest, SecondPlotInOneViewing) {
  PlotScene scene = StripsAndCornerPicture();
  scene.plots = 2;
  // First plot: one pen per file, two files. Then the script ends at the
  // second dialog's first question.
  ASSERT_EQ(Plot(scene, DialogKeys(1, 0)), 0);
  EXPECT_EQ(FileName, "PICTURE.RX2");
  // The pen count chosen for the first plot is what the second dialog opens with.
  EXPECT_EQ(Row(4).substr(44, 1), "1");
  // The second dialog has a red background where the first has black, out to the corner of the
  // screen.
  EXPECT_EQ(AttributeAt(1, 2), kYellowOnRed);
  EXPECT_EQ(AttributeAt(80, 25), kYellowOnRed);
  EXPECT_EQ(AttributeAt(45, 4), kWhiteOnRed);

  // Both plots: the second one, with 8 pens, puts both pens in RX1 again.
  ASSERT_EQ(Plot(scene, DialogKeys(1, 0) + DialogKeys(8, 0, 1, 0)), kPlotsDone);
  EXPECT_EQ(ReadFile("PICTURE.RX1"), CrLfLines({"IN;SC0,320,0,200;", "SP1;", "PA0,195;PD;PA320,195;PU;",
                                                "PA319,1;PD;PA320,1;PU;", "SP2;", "PA10,200;PD;PA13,200;PU;", "SP0;"}));
  // File numbering starts over with each plot, although the name stood at RX2 after the first.
  EXPECT_EQ(FileName, "PICTURE.RX1");
}

TEST_F(PlotTest, APlotFileThatCannotBeCreatedIsNamedForTwoSecondsThenThePictureIsBack) {
  struct Case {
    const char* name;
    std::string file_name;  // the picture's
    std::string blocked;    // the plot file made impossible: a directory under its name
    int pens;
    std::string message;     // the framed text
    std::string first_file;  // what PICTURE.RX1 holds afterwards, or "" for nothing
  };
  const std::string kFirstFileOfOnePen =
      CrLfLines({"IN;SC0,320,0,200;", "SP1;", "PA0,195;PD;PA320,195;PU;", "PA319,1;PD;PA320,1;PU;", "SP0;"});
  const std::string kLongName = std::string(70, 'L') + ".GIF";
  const std::vector<Case> kCases = {
      {"the first file", "PICTURE.GIF", "PICTURE.RX1", 6, " Plot File Error... PICTURE.RX1 cannot be created ", ""},
      // The first file is complete; no pen-order boxes are drawn.
      {"a further file", "PICTURE.GIF", "PICTURE.RX2", 1, " Plot File Error... PICTURE.RX2 cannot be created ",
       kFirstFileOfOnePen},
      // The end of the name, where its number is, and a box within the screen.
      {"a name too long for the box", kLongName, std::string(70, 'L') + ".RX1", 6,
       " Plot File Error... ..." + std::string(32, 'L') + ".RX1 cannot be created ", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case with a further file leaves a finished PICTURE.RX1, which the next case expects not
    // to find.
    fs::remove_all(directory_ / "PICTURE.RX1");
    // A directory of that name cannot be opened or replaced as a plain file, so creating the plot
    // file fails whatever the user's permissions.
    fs::create_directory(directory_ / c.blocked);
    PlotScene scene = StripsAndCornerPicture();
    scene.file_name = c.file_name;
    const std::int64_t start = frontend_.Now();
    // No key is awaited after the go-ahead.
    ASSERT_EQ(Plot(scene, DialogKeys(c.pens, 0, 6, 0, false)), kPlotsDone);
    // The clock is the test frontend's own, so the message's pause can be checked to the
    // millisecond.
    EXPECT_EQ(frontend_.Now() - start, 2000);
    // The box is still in the text memory under the picture.
    const int column = (80 - static_cast<int>(c.message.size())) / 2;
    // Two of the 80 columns go to the frame, leaving 78. The long name reaches that limit exactly:
    // 20 characters before it, 3 dots, 36 from its end and 19 after it.
    EXPECT_LE(c.message.size(), 78u);
    EXPECT_EQ(CodeAt(column, 12), 0xC9);
    EXPECT_EQ(TextAt(column + 1, 13, c.message.size()), c.message);
    EXPECT_EQ(AttributeAt(column + 1, 13), kWhiteOnRed);
    EXPECT_EQ(CodeAt(column + static_cast<int>(c.message.size()) + 1, 14), 0xBC);
    EXPECT_NE(TextAt(19, 15, 43), " Note The Pen Order and then Press Any Key ");
    EXPECT_TRUE(fs::is_directory(directory_ / c.blocked));
    EXPECT_EQ(FileName, c.blocked);
    // An empty string is expected both where PICTURE.RX1 is the blocking directory and where no
    // such file exists.
    EXPECT_EQ(ReadFile("PICTURE.RX1"), c.first_file);
    EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Mcga256);
    EXPECT_EQ(Palette, FilePalette);
    EXPECT_TRUE(std::equal(ScreenSave.begin(), ScreenSave.end(), pc::CurrentDisplay().video_memory.begin()));
    fs::remove_all(directory_ / c.blocked);
    std::vector<std::string> left;
    if (!c.first_file.empty()) left.push_back("PICTURE.RX1");
    // The blocking directory is gone by now, so whatever else is listed was left behind by the
    // plot.
    EXPECT_EQ(Names(), left) << "no temporary file is left";
  }
}

TEST_F(PlotTest, AFailedWriteLeavesTheEarlierPlotFileWholeAndEndsWithTheRunTimeErrorReport) {
  // The earlier plot, then a second one in a process whose files may not
  // grow beyond 64 bytes: its first write of the new file fails.
  PlotScene scene = StripsAndCornerPicture();
  ASSERT_EQ(Plot(scene, DialogKeys(6, 0)), kPlotsDone);
  const std::string earlier = ReadFile("PICTURE.RX1");
  // The whole file must be longer than the 64 bytes allowed below, or the second plot would not
  // hit the limit.
  ASSERT_EQ(earlier.size(), 113u);
  int report_pipe[2];
  ASSERT_EQ(pipe(report_pipe), 0);
  // The file size limit stays with the child, so the parent can go on writing. The child's report
  // comes back through the pipe and its result as the exit status.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report_pipe[0]);
    // By default this signal kills a process that exceeds its file size limit. Ignored, it lets
    // the write return an error that the program can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    int code = Plot(scene, DialogKeys(6, 0));
    std::string_view report = frontend_.FinalWords();
    [[maybe_unused]] ssize_t ignored = write(report_pipe[1], report.data(), report.size());
    // Leaves at once, so the child neither runs the remaining tests nor repeats the parent's exit
    // handlers and buffered output.
    _exit(code);
  }
  // While the parent held its own write end open, the read below could never see the end of the
  // pipe if the child sent nothing.
  close(report_pipe[1]);
  std::array<char, 256> report{};
  // One byte is held back so that the zero-filled array stays terminated when it is printed as a C
  // string.
  ssize_t got = read(report_pipe[0], report.data(), report.size() - 1);
  close(report_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_TRUE(
      std::string_view(report.data(), got > 0 ? static_cast<std::size_t>(got) : 0).starts_with("Runtime error 101 at "))
      << report.data();
  // The failed plot used the same file name, so unchanged bytes show that the old file is not
  // touched until the new one is complete.
  EXPECT_EQ(ReadFile("PICTURE.RX1"), earlier);
  EXPECT_EQ(Names(), std::vector<std::string>{"PICTURE.RX1"}) << "no partial file is left";
}

TEST(PlotFileName, ExtensionReplacedByRx1) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // The last dot starts the extension, even with nothing after it, but a dot that opens the name
  // does not: .gif keeps its whole name and gains .RX1.
  const Case kCases[] = {
      {"upper case", "PICTURE.GIF", "PICTURE.RX1"},
      {"lower case", "picture.gif", "picture.RX1"},
      {"a plot file's name", "PICTURE.RX3", "PICTURE.RX1"},
      {"several dots", "my.holiday.gif", "my.holiday.RX1"},
      {"no extension", "picture", "picture.RX1"},
      {"a dot name", ".gif", ".gif.RX1"},
      {"short name", "a.b", "a.RX1"},
      {"trailing dot", "a.", "a.RX1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string name = c.before;
    // The name is changed in place, so the case's own string is copied first.
    MakeFirstPlotFileName(name);
    EXPECT_EQ(name, c.after);
  }
}

}  // namespace
}  // namespace rastron::testing
