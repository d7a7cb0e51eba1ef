// The plot's SVG file read back: the A4 landscape page in millimetres, one
// layer per pen named after it, and in each the strokes of that pen's lines
// in the plot files; and drawn by a real SVG renderer, the preview's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "plot_views.h"
#include "support/program_test.h"
#include "support/shell.h"

namespace rastron::testing {
namespace {

// A layer of the SVG file: its label, its line attributes and its lines in
// millimetres.
struct SvgLayer {
  std::string label;
  std::string stroke;
  std::string width;
  std::string cap;
  std::vector<std::array<double, 4>> lines;
};

std::vector<SvgLayer> ReadLayers(const std::string& svg) {
  std::vector<SvgLayer> layers;
  const std::regex layer(
      R"re(<g inkscape:groupmode="layer" inkscape:label="([^"]*)" id="[^"]*" fill="none" stroke="([^"]*)" stroke-width="([^"]*)" stroke-linecap="([^"]*)">)re");
  const std::regex line(R"re(<line x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)"/>)re");
  std::istringstream in(svg);
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (std::regex_search(text, m, layer)) {
      layers.push_back({m[1], m[2], m[3], m[4], {}});
    } else if (std::regex_search(text, m, line)) {
      if (layers.empty()) ADD_FAILURE() << "a line outside the layers";
      if (layers.empty()) return layers;
      layers.back().lines.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
  }
  return layers;
}

std::string HexInk(int pen) {
  const std::array<std::uint8_t, 3> ink = InkOf(pen);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", ink[0], ink[1], ink[2]);
  return text;
}

class PlotSvgTest : public ProgramTest {
 protected:
  // Plots SUNSET.GIF with an SVG file and a preview; gives the pen order.
  std::vector<int> Plot(int pens, int mode) {
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) std::filesystem::remove(entry.path());
    std::filesystem::copy_file(std::string(RASTRON_SOURCE_DIR) + "/samples/SUNSET.GIF", directory_ / "SUNSET.GIF",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string command = "cd '" + directory_.string() + "' && " + RASTRON_BINARY +
                                " --plot SUNSET.GIF --svg --preview preview.png --pens " + std::to_string(pens) +
                                " --mode " + std::to_string(mode) + " > order.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return PensOfOrder(ReadFile("order.txt"));
  }
};

TEST_F(PlotSvgTest, EachPensLayerHoldsTheStrokesOfItsLinesInThePlotFiles) {
  for (auto [pens, mode] : {std::pair{6, 0}, std::pair{3, 1}, std::pair{1, 2}, std::pair{8, 3}}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const std::vector<int> used = Plot(pens, mode);
    ASSERT_FALSE(used.empty());
    const std::string svg = ReadFile("SUNSET.svg");
    EXPECT_NE(svg.find(R"(width="297mm" height="210mm" viewBox="0 0 297 210")"), std::string::npos);
    const std::vector<SvgLayer> layers = ReadLayers(svg);
    const auto strokes = StrokesOfPlotFiles(directory_, "SUNSET", used, pens);
    ASSERT_EQ(layers.size(), used.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const int pen = used[i];
      SCOPED_TRACE(std::string(PenColorNames[static_cast<std::size_t>(pen)]));
      EXPECT_EQ(layers[i].label, PenColorNames[static_cast<std::size_t>(pen)]);
      EXPECT_EQ(layers[i].stroke, HexInk(pen));
      EXPECT_EQ(layers[i].width, "0.400");
      EXPECT_EQ(layers[i].cap, "round");
      const auto& expected = strokes[static_cast<std::size_t>(pen)];
      ASSERT_EQ(layers[i].lines.size(), expected.size());
      total += expected.size();
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const SheetPoint from = OnSheet(mode, expected[k].x0, expected[k].y0);
        const SheetPoint to = OnSheet(mode, expected[k].x1, expected[k].y1);
        const auto& line = layers[i].lines[k];
        ASSERT_NEAR(line[0], from.x, 0.001) << k;
        ASSERT_NEAR(line[1], from.y, 0.001) << k;
        ASSERT_NEAR(line[2], to.x, 0.001) << k;
        ASSERT_NEAR(line[3], to.y, 0.001) << k;
      }
    }
    EXPECT_GT(total, 1000u);
  }
}

// rsvg-convert draws the SVG file as the preview shows the plot: at the
// middle of every line of the preview, the renderer has the same pen's ink.
TEST_F(PlotSvgTest, AnSvgRendererDrawsWhatThePreviewShows) {
  if (!OnPath("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  for (int mode : {0, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Plot(6, mode);
    const std::string command = "cd '" + directory_.string() +
                                "' && rsvg-convert --background-color=white -w 1188 -h 840 -o drawn.png SUNSET.svg";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const PagePicture drawn = ReadPng(directory_ / "drawn.png");
    const PagePicture preview = ReadPng(directory_ / "preview.png");
    ASSERT_EQ(drawn.width, preview.width);
    ASSERT_EQ(drawn.height, preview.height);
    int compared = 0, different = 0;
    // The middle of each pixel of each stroke line, as the plot's units lie
    // on the sheet (pixel rows are 200 - y, pixel columns x + 0.5).
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const SheetPoint at = OnSheet(mode, x + 0.5, 200 - y);
        const int column = static_cast<int>(at.x * 4);
        const int row = static_cast<int>(at.y * 4);
        const auto ink = preview.At(column, row);
        if (ink == std::array<std::uint8_t, 3>{255, 255, 255}) continue;
        ++compared;
        const auto seen = drawn.At(column, row);
        for (int c = 0; c < 3; ++c) different += std::abs(seen[c] - ink[c]) > 96 ? 1 : 0;
      }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(different, 0);
  }
}

}  // namespace
}  // namespace rastron::testing
