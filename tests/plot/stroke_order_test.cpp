// The order of a plot's strokes: each order draws the very strokes of the
// scan, only turned and moved, cuts the pen's travel in the air, and the
// preview and the SVG file follow the plot files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "hpgl_read.h"
#include "plot_scene.h"
#include "support/binary_run.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The length of a plot unit on the page in each mode (x across, y up the
// page's own axes), in millimetres.
struct ModeUnits {
  double x = 0;
  double y = 0;
};
ModeUnits UnitsOfMode(int mode) {
  switch (mode) {
    case 1: return {297.0 / 320, 210.0 / 400};
    case 2: return {210.0 / 320, 297.0 / 400};
    case 3: return {297.0 / 640, 210.0 / 400};
    default: return {297.0 / 320, 210.0 / 200};
  }
}

// The plot files of a plot made from the command line, read as sent one after
// the other.
ReadPlot ReadPlotFiles(const fs::path& directory, const std::string& stem, int mode) {
  ReadPlot plot;
  const ModeUnits units = UnitsOfMode(mode);
  int x = 0;
  int y = 0;
  for (int file = 1; fs::exists(directory / (stem + ".RX" + std::to_string(file))); ++file) {
    const std::size_t before = plot.strokes.size();
    ReadHpgl(Slurp(directory / (stem + ".RX" + std::to_string(file))), units.x, units.y, plot, x, y);
    // Slots of later files are told apart from the first file's.
    for (std::size_t i = before; i < plot.strokes.size(); ++i) plot.strokes[i].slot += 10 * file;
  }
  return plot;
}

std::vector<std::tuple<int, int, int, int, int>> StrokeSet(const ReadPlot& plot) {
  std::vector<std::tuple<int, int, int, int, int>> set;
  for (const ReadStroke& s : plot.strokes) set.push_back(s.Undirected());
  std::sort(set.begin(), set.end());
  return set;
}

class StrokeOrderTest : public ProgramTest {
 protected:
  // Plots the picture (a sample's name or a file in the test's directory) into
  // a directory of its own; the status of the run.
  int PlotWith(const std::string& picture, const std::string& order, int pens, int mode, const std::string& more = "") {
    const fs::path directory = directory_ / order;
    fs::create_directories(directory);
    fs::path source = fs::path(RASTRON_SOURCE_DIR) / "samples" / picture;
    if (!fs::exists(source)) source = directory_ / picture;
    fs::copy_file(source, directory / picture, fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + directory.string() + "' && env -u RASTRON_PLOT_ORDER " + RASTRON_BINARY +
                                " --plot " + picture + " --fit --pens " + std::to_string(pens) + " --mode " +
                                std::to_string(mode) + " --order " + order + " " + more + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  ReadPlot Read(const std::string& order, const std::string& picture, int mode) const {
    return ReadPlotFiles(directory_ / order, picture.substr(0, picture.find('.')), mode);
  }
  void Clear() {
    for (const char* order : {"rows", "serpentine", "nearest"}) fs::remove_all(directory_ / order);
  }
};

TEST_F(StrokeOrderTest, EveryOrderDrawsTheStrokesOfTheScanWithTheSamePens) {
  struct Case {
    std::string picture;
    int pens;
    int mode;
  };
  for (const Case& c : std::vector<Case>{{"SUNSET.GIF", 6, 0},
                                         {"RINGS.GIF", 2, 1},
                                         {"CHECKER.GIF", 1, 2},
                                         {"MANDEL.GIF", 3, 3},
                                         {"SUNSET.GIF", 8, 1}}) {
    SCOPED_TRACE(c.picture + " pens " + std::to_string(c.pens) + " mode " + std::to_string(c.mode));
    Clear();
    for (const char* order : {"rows", "serpentine", "nearest"})
      ASSERT_EQ(PlotWith(c.picture, order, c.pens, c.mode), 0);
    const ReadPlot rows = Read("rows", c.picture, c.mode);
    ASSERT_FALSE(rows.strokes.empty());
    for (const char* order : {"serpentine", "nearest"}) {
      SCOPED_TRACE(order);
      const ReadPlot ordered = Read(order, c.picture, c.mode);
      EXPECT_EQ(StrokeSet(ordered), StrokeSet(rows));
      EXPECT_NEAR(ordered.down_mm, rows.down_mm, 1e-6 * rows.down_mm);
      EXPECT_LT(ordered.up_mm, rows.up_mm);
    }
  }
}

TEST_F(StrokeOrderTest, SerpentineAndNearestCutThePenUpTravelOfTheSamples) {
  for (const char* picture : {"SUNSET.GIF", "RINGS.GIF", "CHECKER.GIF", "MANDEL.GIF"}) {
    SCOPED_TRACE(picture);
    Clear();
    for (const char* order : {"rows", "serpentine", "nearest"}) ASSERT_EQ(PlotWith(picture, order, 6, 0), 0);
    const double rows = Read("rows", picture, 0).up_mm;
    EXPECT_LE(Read("serpentine", picture, 0).up_mm, 0.4 * rows);
    EXPECT_LE(Read("nearest", picture, 0).up_mm, 0.1 * rows);
  }
}

// A picture of black runs on rows 0 and 2 and a red one on row 1.
PlotScene ThreeRowPicture() {
  PlotScene scene;
  scene.colours.assign(16, kWhite);
  scene.colours[0] = kBlack;
  scene.colours[2] = kRed;
  scene.background = 1;
  scene.strips = {{10, 0, 3, 0}, {4, 2, 2, 0}, {20, 2, 3, 0}, {12, 1, 4, 2}};
  return scene;
}

TEST_F(StrokeOrderTest, TheDKeysPlotTakesItsOrderFromTheSetting) {
  struct Case {
    const char* order;
    int mode;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"rows",
       0,
       {"IN;SC0,320,0,200;", "SP1;", "PA10,200;PD;PA13,200;PU;", "PA4,198;PD;PA6,198;PU;", "PA20,198;PD;PA23,198;PU;",
        "SP2;", "PA12,199;PD;PA16,199;PU;", "SP0;"}},
      // Row 2 is the second row with black strokes: drawn from the right.
      {"serpentine",
       0,
       {"IN;SC0,320,0,200;", "SP1;", "PA10,200;PD;PA13,200;PU;", "PA23,198;PD;PA20,198;PU;", "PA6,198;PD;PA4,198;PU;",
        "SP2;", "PA12,199;PD;PA16,199;PU;", "SP0;"}},
      // Each line of the double stroke counts as a row.
      {"serpentine",
       1,
       {"IN;SC0,320,0,400;", "SP1;", "PA10,400;PD;PA13,400;PU;", "PA13,399;PD;PA10,399;PU;", "PA4,396;PD;PA6,396;PU;",
        "PA20,396;PD;PA23,396;PU;", "PA23,395;PD;PA20,395;PU;", "PA6,395;PD;PA4,395;PU;", "SP2;",
        "PA12,398;PD;PA16,398;PU;", "PA16,397;PD;PA12,397;PU;", "SP0;"}},
      // From the origin the nearest start is (4, 198); the red pen starts
      // where the black one ended, at (23, 198), and draws from the red
      // stroke's nearer end, its right one.
      {"nearest",
       0,
       {"IN;SC0,320,0,200;", "SP1;", "PA4,198;PD;PA6,198;PU;", "PA10,200;PD;PA13,200;PU;", "PA20,198;PD;PA23,198;PU;",
        "SP2;", "PA16,199;PD;PA12,199;PU;", "SP0;"}},
  };
  const PlotScene scene = ThreeRowPicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " mode " + std::to_string(c.mode));
    setenv("RASTRON_PLOT_ORDER", c.order, 1);
    ASSERT_EQ(RunBody(PlotSceneBody(scene), DialogKeys(6, c.mode)), kPlotsDone);
    EXPECT_EQ(ReadFile("PICTURE.RX1"), CrLfLines(c.lines));
  }
  unsetenv("RASTRON_PLOT_ORDER");
}

// The SVG file's lines in their order, as x1, y1, x2, y2.
std::vector<std::array<double, 4>> SvgLines(const std::string& svg) {
  std::vector<std::array<double, 4>> lines;
  const std::regex line(R"re(<line x1="([0-9.]+)" y1="([0-9.]+)" x2="([0-9.]+)" y2="([0-9.]+)"/>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it) {
    lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  return lines;
}

TEST_F(StrokeOrderTest, TheSvgFileDrawsInTheFilesOrderAndThePreviewIsTheSamePicture) {
  for (const char* order : {"rows", "serpentine", "nearest"}) {
    ASSERT_EQ(PlotWith("RINGS.GIF", order, 3, 0, "--svg --preview preview.png"), 0);
  }
  const std::string rows_preview = Slurp(directory_ / "rows" / "preview.png");
  ASSERT_FALSE(rows_preview.empty());
  for (const char* order : {"rows", "serpentine", "nearest"}) {
    SCOPED_TRACE(order);
    const ReadPlot plot = Read(order, "RINGS.GIF", 0);
    const auto lines = SvgLines(Slurp(directory_ / order / "RINGS.svg"));
    ASSERT_EQ(lines.size(), plot.strokes.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ReadStroke& s = plot.strokes[i];
      const std::array<double, 4> expected{s.x0 * 297.0 / 320, 210.0 - s.y0 * 210.0 / 200, s.x1 * 297.0 / 320,
                                           210.0 - s.y1 * 210.0 / 200};
      for (std::size_t k = 0; k < 4; ++k) ASSERT_NEAR(lines[i][k], expected[k], 0.001) << "line " << i;
    }
    // The strokes of a pen are the same whatever their order, and the pens
    // come in the same order: the same dots are inked.
    EXPECT_EQ(Slurp(directory_ / order / "preview.png"), rows_preview);
  }
}

}  // namespace
}  // namespace rastron::testing
