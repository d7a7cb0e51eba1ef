// The options of a plot for a plotter's owner: the report checked against
// the strokes read back from the files, the crop to the picture, the pens
// that draw nothing left out, and the files made in another directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "plot/hpgl_read.h"
#include "plot/plot_scene.h"
#include "support/binary_run.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// Samples are read from the source tree, so the tests find them whatever directory they are
// started from. RASTRON_SOURCE_DIR has to be defined by the build.
const fs::path kSamples = fs::path(RASTRON_SOURCE_DIR) / "samples";

class PlotReportTest : public ProgramTest {
 protected:
  // Runs the program through the shell with the test's own directory as the current one, so
  // relative names in the arguments and the files it makes land there. RASTRON_PLOT_ORDER is taken
  // out of the environment because a value set by the caller could change the order that tests
  // without --order expect. Arguments are put in single quotes, so none may contain one.
  Outcome Plot(const std::vector<std::string>& arguments) {
    std::string command = "cd '" + directory_.string() + "' && env -u RASTRON_PLOT_ORDER " + RASTRON_BINARY;
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " < /dev/null > .out 2> .err";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    // A shell that did not exit normally, or could not be started, gives -1, which no expected
    // status matches.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Slurp(directory_ / ".out");
    outcome.err = Slurp(directory_ / ".err");
    return outcome;
  }
  void CopySample(const std::string& name) const {
    fs::copy_file(kSamples / name, directory_ / name, fs::copy_options::overwrite_existing);
  }
};

// One pen's entry of the JSON report, or a file's totals (pen empty).
struct Entry {
  int load = 0;
  // Stays 0 in a file's totals, which is how the tests tell them from a pen's entry.
  int slot = 0;
  std::string pen;
  int strokes = 0;
  int lifts = 0;
  double down_m = 0;
  double up_m = 0;
  double seconds = 0;
};

// The entries of the report in its order: each file's totals, then its pens.
std::vector<Entry> ReportEntries(const std::string& json) {
  std::vector<Entry> entries;
  // The two alternatives are the heads of a file's entry and of a pen's entry; the figures after
  // them are the same. Keys must come in exactly this order and spacing. An entry written
  // otherwise is passed over without an error, and the count of pens at the end of the first test
  // is there to notice that.
  const std::regex entry(
      R"re(\{(?:"name": "[^"]*", "load": (\d+)|"slot": (\d+), "pen": "(\w+)"), "strokes": (\d+), "lifts": (\d+), )re"
      R"re("down_m": ([0-9.]+), "up_m": ([0-9.]+), "seconds": ([0-9.]+))re");
  int load = 0;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // A pen's entry does not name its load, so it takes the number from the last file entry before
    // it.
    if (m[1].matched) load = std::stoi(m[1]);
    entries.push_back({load, m[2].matched ? std::stoi(m[2]) : 0, m[3], std::stoi(m[4]), std::stoi(m[5]),
                       std::stod(m[6]), std::stod(m[7]), std::stod(m[8])});
  }
  return entries;
}

TEST_F(PlotReportTest, TheReportsFiguresAreThoseOfTheStrokesInTheFiles) {
  struct Case {
    std::string picture;
    std::string order;
    int pens;
    int mode;
    // Millimetres of paper to one plotter unit. In the first case 320 units span 297 mm, so a unit
    // across is about 0.93 mm. The mode 2 case has the sheet's sides exchanged, 210 mm across and
    // 297 mm up.
    double unit_x;
    double unit_y;
  };
  CopySample("SUNSET.GIF");
  CopySample("RINGS.GIF");
  // The cases share one directory and nothing here deletes plot files between them. For each
  // picture the number of pens therefore goes down, 3 to 2 and 6 to 1, so that the later case
  // needs at least as many files and no old one is left to be counted.
  for (const Case& c : std::vector<Case>{{"SUNSET.GIF", "rows", 3, 0, 297.0 / 320, 210.0 / 200},
                                         {"SUNSET.GIF", "nearest", 2, 1, 297.0 / 320, 210.0 / 400},
                                         {"RINGS.GIF", "serpentine", 6, 2, 210.0 / 320, 297.0 / 400},
                                         {"RINGS.GIF", "nearest", 1, 3, 297.0 / 640, 210.0 / 400}}) {
    SCOPED_TRACE(c.picture + " " + c.order + " pens " + std::to_string(c.pens) + " mode " + std::to_string(c.mode));
    const Outcome outcome = Plot({"--plot", c.picture, "--order", c.order, "--pens", std::to_string(c.pens), "--mode",
                                  std::to_string(c.mode), "--report=json", "--speed", "200"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_EQ(outcome.out.front(), '{') << "the JSON stands alone";
    // The pen travels on from file to file, as the files are sent.
    const std::string stem = c.picture.substr(0, c.picture.find('.'));
    // Keyed by load and slot, since slot numbers start again at 1 in each load.
    std::map<std::pair<int, int>, ReadPlot> by_pen;
    std::map<int, ReadPlot> by_file;
    // Declared outside the loop over the files, so the first travel of a load is measured from
    // where the load before it ended.
    int x = 0;
    int y = 0;
    for (int load = 1; fs::exists(directory_ / (stem + ".RX" + std::to_string(load))); ++load) {
      const std::string text = Slurp(directory_ / (stem + ".RX" + std::to_string(load)));
      // Each pen's part of the file, from its pen select on.
      for (std::size_t at = text.find("SP"); at != std::string::npos;) {
        const std::size_t next = text.find("SP", at + 2);
        const int slot = std::atoi(text.c_str() + at + 2);
        const std::string part = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (slot > 0) ReadHpgl(part, c.unit_x, c.unit_y, by_pen[{load, slot}], x, y);
        at = next;
      }
    }
    const std::vector<Entry> entries = ReportEntries(outcome.out);
    ASSERT_FALSE(entries.empty());
    int pens_reported = 0;
    for (const Entry& e : entries) {
      SCOPED_TRACE("load " + std::to_string(e.load) + " slot " + std::to_string(e.slot));
      ReadPlot expected;
      if (e.slot > 0) {
        // A reported pen that the files never select gets an empty plot here, so it passes only if
        // its figures are all zero.
        expected = by_pen[{e.load, e.slot}];
        ++pens_reported;
      } else {
        // A file's totals have to equal the sum over the pens of that load.
        for (const auto& [key, plot] : by_pen) {
          if (key.first != e.load) continue;
          expected.strokes.insert(expected.strokes.end(), plot.strokes.begin(), plot.strokes.end());
          expected.lifts += plot.lifts;
          expected.down_mm += plot.down_mm;
          expected.up_mm += plot.up_mm;
        }
      }
      EXPECT_EQ(e.strokes, static_cast<int>(expected.strokes.size()));
      EXPECT_EQ(e.lifts, expected.lifts);
      // The tolerance leaves room for a figure rounded to a thousandth of a metre, which can be
      // off by 0.0005.
      EXPECT_NEAR(e.down_m, expected.down_mm / 1000, 0.0006);
      EXPECT_NEAR(e.up_m, expected.up_mm / 1000, 0.0006);
      // Travel with the pen up and down is timed at the 200 mm/s given by --speed, plus 0.06 s a
      // lift: 10000 mm with 50 lifts make 50 + 3 = 53 s.
      EXPECT_NEAR(e.seconds, (expected.down_mm + expected.up_mm) / 200 + 0.06 * expected.lifts, 0.06);
    }
    // Catches a pen that is selected in the files but absent from the report.
    EXPECT_EQ(pens_reported, static_cast<int>(by_pen.size()));
  }
}

TEST_F(PlotReportTest, TheColumnsFollowThePenOrderAndNameThePensOfEachLoadBySlot) {
  CopySample("SUNSET.GIF");
  const Outcome outcome = Plot({"--plot", "SUNSET.GIF", "--pens", "3", "--report", "--speed", "100"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines;
  // Each line, the last one too, has to end in a newline for the loop to reach the end of the
  // output.
  for (std::size_t at = 0; at < outcome.out.size();) {
    const std::size_t end = outcome.out.find('\n', at);
    lines.push_back(outcome.out.substr(at, end - at));
    at = end + 1;
  }
  // Five lines are the least that keep the indexes below apart: two at the top, one of the table,
  // two for the loads.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Pen Order >>> \u25A0Black \u25A0Blue \u25A0Green \u25A0Red \u25A0Yellow ");
  EXPECT_EQ(lines[1], "Plot in rows order; time at 100 mm/s and 0.06 s a pen lift");
  // Five pens in three slots make two loads, and the slots of the second count from 1 again.
  EXPECT_EQ(lines[lines.size() - 2], "Load 1, SUNSET.RX1: pen 1 Black, pen 2 Blue, pen 3 Green");
  EXPECT_EQ(lines.back(), "Load 2, SUNSET.RX2: pen 1 Red, pen 2 Yellow");
  // Every row of the table has its columns where the heading has them.
  const std::size_t time_end = lines[2].size();
  for (std::size_t i = 2; i < lines.size() - 2; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].size(), time_end);
    EXPECT_NE(lines[i][time_end - 3], ' ');
  }
  EXPECT_EQ(lines[lines.size() - 3].substr(0, 4), "all ");
}

// A 100 by 50 picture, white but for a red strip, in the top-left corner of
// a screen whose margins have colour 0, black.
std::vector<std::uint8_t> SmallPicture() {
  GifPicture picture;
  picture.width = 100;
  picture.height = 50;
  picture.bits_per_pixel = 2;
  picture.colours = {0, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255};
  picture.pixels.assign(100 * 50, 1);
  // Palette entry 2 is red; the strip is columns 20 to 59 of row 10.
  for (int x = 20; x < 60; ++x) picture.pixels[static_cast<std::size_t>(10 * 100 + x)] = 2;
  return BuildGif(picture);
}

TEST_F(PlotReportTest, ACroppedPlotLeavesTheMarginsAndSkippedPensTakeNoSlot) {
  WriteFile("SMALL.GIF", SmallPicture());
  struct Case {
    std::vector<std::string> options;
    std::string pen_order;
    std::vector<std::string> rx1;  // empty: not looked at line by line
    std::string black_margin;      // a stroke of the black pen in the margin, or empty for none
  };
  // The plot's y axis runs upwards from 0 to 200, so picture row 10 lies at 200 - 10 = 190. The
  // stroke ends at 60, the far edge of the last red pixel, 59.
  const std::string red = "PA20,190;PD;PA60,190;PU;";
  // The first margin stroke is the top row to the right of the picture, from x 100 to 320. The
  // last one is row 50, the first below the picture, at y 200 - 50 = 150 and over the full width.
  // With --crop alone the black pen is still selected but draws nothing; with --skip-empty-pens as
  // well, red moves into slot 1.
  const std::vector<Case> cases = {
      {{}, " Pen Order >>> \u25A0Black \u25A0Red ", {}, "PA100,200;PD;PA320,200;PU;"},
      {{"--crop"}, " Pen Order >>> \u25A0Black \u25A0Red ", {"IN;SC0,320,0,200;", "SP1;", "SP2;", red, "SP0;"}, ""},
      {{"--crop", "--skip-empty-pens"}, " Pen Order >>> \u25A0Red ", {"IN;SC0,320,0,200;", "SP1;", red, "SP0;"}, ""},
      // Without the crop the black margins draw, so the black pen stays.
      {{"--skip-empty-pens"}, " Pen Order >>> \u25A0Black \u25A0Red ", {}, "PA0,150;PD;PA320,150;PU;"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& o : c.options) name += o + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> arguments{"--plot", "SMALL.GIF"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Plot(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.pen_order + "\n");
    const std::string rx1 = ReadFile("SMALL.RX1");
    if (!c.rx1.empty()) {
      EXPECT_EQ(rx1, CrLfLines(c.rx1));
    }
    if (!c.black_margin.empty()) {
      EXPECT_NE(rx1.find(c.black_margin + "\r\n"), std::string::npos);
    }
  }
}

TEST_F(PlotReportTest, SkippedPensMoveTheLaterPensUpAndTheFilesFollow) {
  CopySample("SUNSET.GIF");
  // SUNSET's palette has a green entry that no pixel uses.
  const Outcome all = Plot({"--plot", "SUNSET.GIF", "--pens", "3"});
  ASSERT_EQ(all.status, 0);
  EXPECT_EQ(all.out, " Pen Order >>> \u25A0Black \u25A0Blue \u25A0Green \u25A0Red \u25A0Yellow \n");
  // Kept now, because the next run writes a file of the same name.
  const std::string with_green = ReadFile("SUNSET.RX1");
  // Green is selected and put away again without a stroke between.
  EXPECT_NE(with_green.find("SP3;\r\nSP0;"), std::string::npos);
  const Outcome skipped = Plot({"--plot", "SUNSET.GIF", "--pens", "3", "--skip-empty-pens", "--report"});
  ASSERT_EQ(skipped.status, 0);
  EXPECT_NE(skipped.out.find(" Pen Order >>> \u25A0Black \u25A0Blue \u25A0Red \u25A0Yellow \n"), std::string::npos);
  EXPECT_NE(skipped.out.find("Load 1, SUNSET.RX1: pen 1 Black, pen 2 Blue, pen 3 Red\n"), std::string::npos);
  EXPECT_NE(skipped.out.find("Load 2, SUNSET.RX2: pen 1 Yellow\n"), std::string::npos);
  // The red pen's strokes are those it drew as the second file's first pen.
  const std::string rx1 = ReadFile("SUNSET.RX1");
  // Black and blue come before the skipped pen, so the file must be the same up to the third pen.
  EXPECT_EQ(rx1.substr(0, with_green.find("SP3;")), with_green.substr(0, with_green.find("SP3;")));
  EXPECT_NE(rx1.find("SP3;\r\nPA"), std::string::npos);
}

TEST_F(PlotReportTest, TheOutputDirectoryTakesThePlotFilesThePreviewAndTheSvgFile) {
  CopySample("SUNSET.GIF");
  ASSERT_EQ(Plot({"--plot", "SUNSET.GIF", "--pens", "3", "--svg"}).status, 0);
  const std::string rx1 = ReadFile("SUNSET.RX1");
  const std::string rx2 = ReadFile("SUNSET.RX2");
  const std::string svg = ReadFile("SUNSET.svg");
  // The plain run's files serve as the reference and are then removed, so that finding SUNSET.RX1
  // here later would mean the output directory was ignored.
  for (const char* name : {"SUNSET.RX1", "SUNSET.RX2", "SUNSET.svg"}) fs::remove(directory_ / name);
  fs::create_directories(directory_ / "a" / "plots");
  fs::create_directories(directory_ / "b");
  struct Case {
    std::vector<std::string> options;
    fs::path directory;
  };
  // Covers the short option with a relative path, the long one joined by = with a trailing slash,
  // and the long one with an absolute path.
  for (const Case& c : std::vector<Case>{{{"-o", "a/plots"}, directory_ / "a" / "plots"},
                                         {{"--output=b/"}, directory_ / "b"},
                                         {{"--output", (directory_ / "b").string()}, directory_ / "b"}}) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> arguments{"--plot", "SUNSET.GIF", "--pens", "3", "--svg", "--preview", "view.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Plot(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Slurp(c.directory / "SUNSET.RX1"), rx1);
    EXPECT_EQ(Slurp(c.directory / "SUNSET.RX2"), rx2);
    EXPECT_EQ(Slurp(c.directory / "SUNSET.svg"), svg);
    EXPECT_TRUE(fs::exists(c.directory / "view.png"));
    EXPECT_FALSE(fs::exists(directory_ / "SUNSET.RX1"));
    EXPECT_FALSE(fs::exists(directory_ / "view.png"));
    // The second and third cases both write to b; without this the third would find the second's
    // preview and prove nothing.
    fs::remove(c.directory / "view.png");
  }
  // A directory that does not exist is an error, not created, and the plot must not fall back to
  // the current directory.
  const Outcome missing = Plot({"--plot", "SUNSET.GIF", "-o", "nowhere"});
  EXPECT_EQ(missing.status, 5);
  EXPECT_EQ(missing.err, "rastron: cannot write the plot files into nowhere: No such file or directory\n");
  EXPECT_FALSE(fs::exists(directory_ / "SUNSET.RX1"));
}

}  // namespace
}  // namespace rastron::testing
