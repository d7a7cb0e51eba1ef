// The plot files read by a real HP-GL consumer: hp2xx rasterises each pen of
// each file, and the drawn lines must cover exactly the picture's pixels of
// that pen's colour.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot_scene.h"
#include "plot_views.h"
#include "support/gif_builder.h"
#include "support/program_test.h"
#include "support/shell.h"

namespace rastron::testing {
namespace {

// hp2xx's default page: P1 at (0, 0), P2 at these plotter units; one plotter
// unit is 1/40 mm, and at 40 dpi one pixel is 25.4 plotter units.
constexpr double kPageWidthUnits = 33600;
constexpr double kPageHeightUnits = 47520;
constexpr double kUnitsPerPixel = 25.4;

// A rasterised page: true where a pen drew.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y * width + x)];
  }
};

// Reads a binary PBM (P4) file.
Bitmap ReadPbm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Bitmap bitmap;
  in >> magic >> bitmap.width >> bitmap.height;
  in.get();
  const int row_bytes = (bitmap.width + 7) / 8;
  std::vector<char> row(static_cast<std::size_t>(row_bytes));
  for (int y = 0; y < bitmap.height; ++y) {
    in.read(row.data(), row_bytes);
    for (int x = 0; x < bitmap.width; ++x)
      bitmap.ink.push_back((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
  }
  return bitmap;
}

bool HaveHp2xx() { return OnPath("hp2xx"); }

// What the plotter has received when it draws a file: later files carry no
// set-up line and draw in the scale the first file set, so the first file's
// set-up line is put before them.
std::filesystem::path AsThePlotterSeesIt(const std::filesystem::path& file, const std::filesystem::path& first) {
  if (file == first) return file;
  std::ifstream first_in(first, std::ios::binary);
  std::string set_up;
  std::getline(first_in, set_up);
  std::ifstream in(file, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  const std::filesystem::path joined = file.string() + ".sent";
  std::ofstream(joined, std::ios::binary) << set_up << "\n" << body.str();
  return joined;
}

// Rasterises pen slot (1 to 8) of a plot file alone, on a fixed page at 40
// dpi or as asked.
Bitmap RenderPen(const std::filesystem::path& file, int slot, int dpi = 40) {
  std::string colours(8, '0');
  colours[static_cast<std::size_t>(slot - 1)] = '1';
  const std::filesystem::path out = file.string() + ".pbm";
  const std::string command = "hp2xx -q -m pbm -t -d " + std::to_string(dpi) +
                              " -x 0 -X 33600 -y 0 -Y 47520 -p 11111111 -c " + colours + " -f '" + out.string() +
                              "' '" + file.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadPbm(out);
}

// The pens a picture needs, in plotting order.
std::vector<int> UsedPens(const PlotScene& scene) {
  std::vector<int> pens;
  for (int p = 0; p < kPenTotal; ++p) {
    for (int c = 0; c < scene.colour_count; ++c) {
      if (Reduced(scene.colours[static_cast<std::size_t>(c)]) == PenColors[p]) {
        pens.push_back(p);
        break;
      }
    }
  }
  return pens;
}

// Where pixel row y is drawn on the page: the plot's y of each stroke.
std::vector<int> StrokesOfRow(int y, bool double_stroke) {
  if (double_stroke) return {400 - 2 * y, 399 - 2 * y};
  return {200 - y};
}

struct Mismatch {
  int missing = 0;
  int extra = 0;
};

// Compares the page with the picture at the middle of every pixel of every
// stroke: ink there exactly where the pixel has the pen's colour.
Mismatch ComparePen(const Bitmap& page, const PlotScene& scene, const std::vector<std::uint8_t>& pixels, int pen,
                    bool double_stroke) {
  const double y_scale = double_stroke ? 400 : 200;
  const double column_step = kPageWidthUnits / 320 / kUnitsPerPixel;
  const double row_step = kPageHeightUnits / y_scale / kUnitsPerPixel;
  Mismatch result;
  for (int y = 0; y < 200; ++y) {
    for (int stroke_y : StrokesOfRow(y, double_stroke)) {
      const int row = 1 + static_cast<int>((y_scale - stroke_y) * row_step);
      for (int x = 0; x < 320; ++x) {
        const int column = 1 + static_cast<int>((x + 0.5) * column_step);
        const bool inked = page.At(column, row - 1) || page.At(column, row) || page.At(column, row + 1);
        const std::uint8_t c = pixels[static_cast<std::size_t>(y * 320 + x)];
        const bool wanted = c < scene.colour_count && Reduced(scene.colours[c]) == PenColors[pen];
        if (wanted && !inked) ++result.missing;
        if (!wanted && inked) ++result.extra;
      }
    }
  }
  return result;
}

class Hp2xxTest : public ProgramTest {
 protected:
  // Plots the scene (its colours reduced first) and checks every pen of every
  // file against the picture.
  void PlotAndCompare(PlotScene scene, int pens, int mode) {
    for (RgbTriple& c : scene.colours) c = Reduced(c);
    ASSERT_EQ(RunBody(PlotSceneBody(scene), DialogKeys(pens, mode)), kPlotsDone);
    const std::vector<std::uint8_t> pixels = ScenePixels(scene);
    const std::vector<int> used = UsedPens(scene);
    ASSERT_FALSE(used.empty());
    for (std::size_t i = 0; i < used.size(); ++i) {
      const std::filesystem::path file = directory_ / ("PICTURE.RX" + std::to_string(i / pens + 1));
      const int slot = static_cast<int>(i % pens) + 1;
      SCOPED_TRACE(file.filename().string() + " SP" + std::to_string(slot) + " " + std::string(PenColorNames[used[i]]));
      ASSERT_TRUE(std::filesystem::exists(file));
      const std::filesystem::path sent = AsThePlotterSeesIt(file, directory_ / "PICTURE.RX1");
      const Mismatch m = ComparePen(RenderPen(sent, slot), scene, pixels, used[i], mode == 1);
      EXPECT_EQ(m.missing, 0);
      EXPECT_EQ(m.extra, 0);
    }
    KeepForViewing();
  }

  // With RASTRON_PLOT_KEEP set to a directory, the plot files are copied there.
  void KeepForViewing() const {
    const char* keep = std::getenv("RASTRON_PLOT_KEEP");
    if (keep == nullptr || *keep == '\0') return;
    std::filesystem::create_directories(keep);
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      if (entry.path().extension().string().starts_with(".RX")) {
        std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  }

  void SetUp() override {
    ProgramTest::SetUp();
    if (!HaveHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
  }
};

// Sixteen colours, every pen among them, in runs of random length.
PlotScene BusyPicture() {
  PlotScene scene;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 16; ++i) {
    scene.colours.push_back({static_cast<std::uint8_t>(next() % 64), static_cast<std::uint8_t>(next() % 64),
                             static_cast<std::uint8_t>(next() % 64)});
  }
  for (int p = 0; p < kPenTotal; ++p) scene.colours[static_cast<std::size_t>(p)] = PenColors[p];
  scene.pixels.resize(320 * 200);
  std::uint8_t colour = 0;
  for (std::size_t i = 0; i < scene.pixels.size(); ++i) {
    if (next() % 6 == 0) colour = static_cast<std::uint8_t>(next() % 16);
    scene.pixels[i] = colour;
  }
  return scene;
}

// A picture file of the samples, read with giflib.
PlotScene SamplePicture(const std::string& name) {
  PlotScene scene;
  const std::string path = std::string(RASTRON_SOURCE_DIR) + "/samples/" + name;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr || gif->ImageCount < 1) {
    ADD_FAILURE() << "cannot read " << path;
    return scene;
  }
  const ColorMapObject* map = gif->SColorMap;
  scene.colour_count = static_cast<std::int16_t>(map->ColorCount);
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    scene.colours.push_back({static_cast<std::uint8_t>(c.Red >> 2), static_cast<std::uint8_t>(c.Green >> 2),
                             static_cast<std::uint8_t>(c.Blue >> 2)});
  }
  const SavedImage& image = gif->SavedImages[0];
  scene.pixels.assign(320 * 200, 0);
  for (int y = 0; y < std::min(image.ImageDesc.Height, 200); ++y) {
    for (int x = 0; x < std::min(image.ImageDesc.Width, 320); ++x) {
      scene.pixels[static_cast<std::size_t>(y * 320 + x)] = image.RasterBits[y * image.ImageDesc.Width + x];
    }
  }
  DGifCloseFile(gif, &error);
  return scene;
}

// The scene as a GIF file of its colours and pixels.
std::vector<std::uint8_t> SceneGif(const PlotScene& scene) {
  GifPicture picture;
  picture.width = 320;
  picture.height = 200;
  picture.bits_per_pixel = 8;
  for (std::size_t i = 0; i < 256; ++i) {
    const RgbTriple c = i < scene.colours.size() ? scene.colours[i] : RgbTriple{};
    for (std::uint8_t v : {c.red, c.green, c.blue}) picture.colours.push_back(static_cast<std::uint8_t>(v << 2));
  }
  picture.pixels = ScenePixels(scene);
  return BuildGif(picture);
}

class PreviewTest : public Hp2xxTest {
 protected:
  // Plots the picture from the command line with a preview in a full-page
  // mode (0 or 1), and compares the preview with hp2xx's drawing of each pen
  // of each file at the middle of every pixel of every stroke line: the pen's
  // ink in the one exactly where the other has ink. (On the quarter page the
  // round ends of a pen's lines reach the middle of the next pixel, and the
  // later pen's ink covers it there.)
  void PreviewAgreesWithHp2xx(const std::vector<std::uint8_t>& gif, int pens, int mode) {
    WriteFile("PICTURE.GIF", gif);
    const std::string command = "cd '" + directory_.string() + "' && " + RASTRON_BINARY +
                                " --plot PICTURE.GIF --pens " + std::to_string(pens) + " --mode " +
                                std::to_string(mode) + " --preview preview.png > order.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<int> used = PensOfOrder(ReadFile("order.txt"));
    ASSERT_FALSE(used.empty());
    const PagePicture preview = ReadPng(directory_ / "preview.png");
    ASSERT_EQ(preview.width, 1188);
    ASSERT_EQ(preview.height, 840);
    const int y_units = mode == 0 ? 200 : 400;
    int inked = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const std::filesystem::path file = directory_ / ("PICTURE.RX" + std::to_string(i / pens + 1));
      SCOPED_TRACE(file.filename().string() + " " + std::string(PenColorNames[used[i]]));
      // At 100 dpi even the quarter page's columns are five dots apart.
      constexpr int kDpi = 100;
      constexpr double kUnitsPerDot = 1016.0 / kDpi;
      const Bitmap page =
          RenderPen(AsThePlotterSeesIt(file, directory_ / "PICTURE.RX1"), static_cast<int>(i % pens) + 1, kDpi);
      int disagreements = 0;
      for (int y = 0; y < 200; ++y) {
        for (int stroke_y : StrokesOfRow(y, mode == 1)) {
          const int row = 1 + static_cast<int>((y_units - stroke_y) * kPageHeightUnits / y_units / kUnitsPerDot);
          for (int x = 0; x < 320; ++x) {
            const int column = 1 + static_cast<int>((x + 0.5) * kPageWidthUnits / 320 / kUnitsPerDot);
            const bool by_hp2xx = page.At(column, row - 1) || page.At(column, row) || page.At(column, row + 1);
            const SheetPoint at = OnSheet(mode, x + 0.5, stroke_y);
            const bool by_preview =
                preview.At(static_cast<int>(at.x * 4), static_cast<int>(at.y * 4)) == InkOf(used[i]);
            inked += by_hp2xx;
            disagreements += by_hp2xx != by_preview;
          }
        }
      }
      EXPECT_EQ(disagreements, 0);
    }
    EXPECT_GT(inked, 0);
  }
};

TEST_F(PreviewTest, TheSunsetSampleOnAFullPage) {
  const std::string path = std::string(RASTRON_SOURCE_DIR) + "/samples/SUNSET.GIF";
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto [pens, mode] : {std::pair{6, 0}, std::pair{2, 1}, std::pair{1, 0}}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    PreviewAgreesWithHp2xx(gif, pens, mode);
  }
}

TEST_F(PreviewTest, ABusyPictureWithEveryPen) {
  PlotScene scene = BusyPicture();
  PreviewAgreesWithHp2xx(SceneGif(scene), 3, 0);
  PreviewAgreesWithHp2xx(SceneGif(scene), 7, 1);
}

TEST_F(Hp2xxTest, StripsAndCornerSingleStroke) { PlotAndCompare(StripsAndCornerPicture(), 6, 0); }

TEST_F(Hp2xxTest, StripsAndCornerOnePenDoubleStroke) { PlotAndCompare(StripsAndCornerPicture(), 1, 1); }

TEST_F(Hp2xxTest, BusyPictureThreePensPerFile) { PlotAndCompare(BusyPicture(), 3, 0); }

TEST_F(Hp2xxTest, BusyPictureDoubleStrokeOneFile) { PlotAndCompare(BusyPicture(), 8, 1); }

TEST_F(Hp2xxTest, SunsetSample) { PlotAndCompare(SamplePicture("SUNSET.GIF"), 4, 0); }

TEST_F(Hp2xxTest, RingsSample) { PlotAndCompare(SamplePicture("RINGS.GIF"), 6, 1); }

// Strokes turned and moved by an order still cover the picture's pixels of
// their pen, and nothing else.
TEST_F(Hp2xxTest, EveryStrokeOrderDrawsThePicture) {
  for (const char* order : {"serpentine", "nearest"}) {
    SCOPED_TRACE(order);
    setenv("RASTRON_PLOT_ORDER", order, 1);
    PlotAndCompare(BusyPicture(), 3, 0);
    PlotAndCompare(SamplePicture("RINGS.GIF"), 6, 1);
    PlotAndCompare(SamplePicture("SUNSET.GIF"), 2, 0);
  }
  unsetenv("RASTRON_PLOT_ORDER");
}

}  // namespace
}  // namespace rastron::testing
