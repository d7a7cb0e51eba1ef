// Pictures larger than the 256-colour screen reduced while they are decoded:
// the reduced size, the sampling of plain and interlaced pictures, the
// information screen, and the picture loop's functions on a reduced picture.
#include "gif/fit_reduction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gif/decode_run.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

// Each pixel's colour index tells where it lies: one column further adds 1,
// one row further adds 101 (mod 256), so a sample taken one pixel off shows.
std::uint8_t PositionColour(int x, int y) { return static_cast<std::uint8_t>((x + 101 * y) & 0xFF); }

// A 256-colour picture of PositionColour pixels, with a colour table that
// gives every index its own colour.
GifPicture PositionPicture(int width, int height, bool interlaced) {
  GifPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits_per_pixel = 8;
  picture.interlaced = interlaced;
  for (int i = 0; i < 256; ++i) {
    picture.colours.push_back(static_cast<std::uint8_t>(i));
    picture.colours.push_back(static_cast<std::uint8_t>(255 - i));
    picture.colours.push_back(static_cast<std::uint8_t>((i * 7) & 0xFF));
  }
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y) * width + x] = PositionColour(x, y);
  }
  return picture;
}

// The picture as its file holds it: the rows of an interlaced picture in the
// order of its four passes.
std::vector<std::uint8_t> BuildInterlacedGif(GifPicture picture) {
  if (picture.interlaced) {
    std::vector<std::uint8_t> stream;
    const auto width = static_cast<std::size_t>(picture.width);
    for (auto [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
      for (int y = first; y < picture.height; y += step) {
        auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
        stream.insert(stream.end(), row, row + static_cast<std::ptrdiff_t>(width));
      }
    }
    picture.pixels = stream;
  }
  return BuildGif(picture);
}

// The screen a reduced picture should give: the picture pixel under the
// centre of each screen pixel's area, index 0 outside the reduced size.
std::vector<std::uint8_t> ExpectedScreen(const GifPicture& picture, int width, int height) {
  std::vector<std::uint8_t> screen(pc::kVideoMemorySize, 0);
  for (int j = 0; j < height; ++j) {
    const int y = static_cast<int>((j + 0.5) * picture.height / height);
    for (int i = 0; i < width; ++i) {
      const int x = static_cast<int>((i + 0.5) * picture.width / width);
      screen[static_cast<std::size_t>(j * pc::kMcgaWidth + i)] =
          picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
    }
  }
  return screen;
}

std::vector<std::uint8_t> Framebuffer() {
  const auto& memory = pc::CurrentDisplay().video_memory;
  return {memory.begin(), memory.end()};
}

class FitReductionTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    FitLargePictures = true;
  }
  void TearDown() override {
    FitLargePictures = false;
    ProgramTest::TearDown();
  }
};

TEST(ReducedSizeTest, TheLargestSizeThatFitsTheScreenAtItsShape) {
  struct Case {
    int width, height;
    ReducedSize size;
  };
  const Case kCases[] = {
      {640, 480, {320, 200}}, {1024, 768, {320, 200}}, {1920, 1080, {320, 150}}, {800, 600, {320, 200}},
      {640, 350, {320, 146}}, {321, 200, {320, 166}},  {320, 201, {320, 168}},   {480, 640, {180, 200}},
      {32767, 1, {320, 1}},   {1, 32767, {1, 200}},    {1200, 200, {320, 44}},   {300, 210, {320, 187}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ReducedSizeOf(c.width, c.height), c.size) << c.width << " x " << c.height;
  }
}

TEST_F(FitReductionTest, EachScreenPixelTakesThePicturePixelAtTheCentreOfItsArea) {
  struct Case {
    int width, height;
    bool interlaced;
    int shown_width, shown_height;
  };
  const Case kCases[] = {
      {640, 480, false, 320, 200}, {640, 480, true, 320, 200}, {1024, 768, false, 320, 200},
      {1024, 768, true, 320, 200}, {960, 540, true, 320, 150}, {480, 640, false, 180, 200},
      {300, 210, true, 320, 187},  {1000, 13, true, 320, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.interlaced ? " interlaced" : ""));
    const GifPicture picture = PositionPicture(c.width, c.height, c.interlaced);
    WriteFile(kPictureFile, BuildInterlacedGif(picture));
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_TRUE(McgaMode);
    EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Mcga256);
    EXPECT_EQ(ImageWidth, c.width);
    EXPECT_EQ(ImageHeight, c.height);
    EXPECT_EQ(Framebuffer(), ExpectedScreen(picture, c.shown_width, c.shown_height));
  }
}

// The information screen, the framebuffer and the colours a run leaves.
struct Outcome {
  std::string screen;
  std::vector<std::uint8_t> framebuffer;
  std::array<std::uint8_t, 768> colours{};
  pc::VideoMode mode{};
};

TEST_F(FitReductionTest, PicturesThatFitAreShownAsWithoutTheOption) {
  for (auto [width, height] : {std::pair{320, 200}, std::pair{100, 50}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    WriteFile(kPictureFile, BuildInterlacedGif(PositionPicture(width, height, true)));
    Outcome with_fit[2];
    for (bool fit : {true, false}) {
      FitLargePictures = fit;
      RunWithKeys("\r");  // the information screen
      with_fit[fit].screen = Screen();
      RunWithKeys("\r ");  // the picture
      with_fit[fit].framebuffer = Framebuffer();
      with_fit[fit].colours = pc::CurrentDisplay().colour_registers;
      with_fit[fit].mode = pc::CurrentDisplay().mode;
    }
    EXPECT_EQ(with_fit[true].screen, with_fit[false].screen);
    EXPECT_EQ(with_fit[true].framebuffer, with_fit[false].framebuffer);
    EXPECT_EQ(with_fit[true].colours, with_fit[false].colours);
    EXPECT_EQ(with_fit[true].mode, pc::VideoMode::Mcga256);
  }
}

TEST_F(FitReductionTest, TheInformationScreenGivesTheRealSizeAndTheReducedOne) {
  WriteFile(kPictureFile, BuildInterlacedGif(PositionPicture(960, 540, false)));
  RunWithKeys("\r");
  EXPECT_EQ(Row(3), "║                   Reduced to 320 x 150 to fit the screen                     ║");
  EXPECT_EQ(Row(4), "║                   Image Size is 960 x 540 in 256 colors                      ║");
  // A reduced picture is shown in the 256-colour mode, with its quick zoom.
  EXPECT_NE(Row(18).find("QUICK ZOOM ENABLED"), std::string::npos);

  // Sizes of four digits take their room from the padding: the frame holds.
  WriteFile(kPictureFile, BuildInterlacedGif(PositionPicture(1920, 1080, false)));
  RunWithKeys("\r");
  EXPECT_EQ(Row(4), "║                   Image Size is 1920 x 1080 in 256 colors                    ║");
  std::string bottom = "╚";
  for (int column = 2; column < 80; ++column) bottom += "═";
  EXPECT_EQ(Row(5), bottom + "╝");

  // Without the option the row stays blank and the picture has 16 colours.
  WriteFile(kPictureFile, BuildInterlacedGif(PositionPicture(960, 540, false)));
  FitLargePictures = false;
  RunWithKeys("\r");
  EXPECT_EQ(Row(3), "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(Row(18).find("QUICK ZOOM"), std::string::npos);
}

// The display and the plot files that keys leave after the picture of the
// file PICTURE.GIF was shown.
struct KeysOutcome {
  std::vector<std::uint8_t> framebuffer;
  std::array<std::uint8_t, 768> colours{};
  std::string text;
  std::map<std::string, std::string> plot_files;
};

class ReducedPictureTest : public FitReductionTest {
 protected:
  KeysOutcome Run(const std::vector<std::uint8_t>& gif, const std::string& keys) {
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) std::filesystem::remove(entry.path());
    WriteFile(kPictureFile, gif);
    RunWithKeys("\r " + keys);
    KeysOutcome outcome;
    outcome.framebuffer = Framebuffer();
    outcome.colours = pc::CurrentDisplay().colour_registers;
    outcome.text = Screen();
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      if (name != kPictureFile) outcome.plot_files[name] = ReadFile(name);
    }
    return outcome;
  }
};

// A reduced picture works as the picture of the same pixels and colours
// made at that size: the zoom, the editor, the eight colours and the plot.
TEST_F(ReducedPictureTest, EveryFunctionWorksAsOnThePictureAtItsReducedSize) {
  const GifPicture large = PositionPicture(1024, 768, true);
  GifPicture small = large;
  small.width = 320;
  small.height = 200;
  small.interlaced = false;
  small.pixels = ExpectedScreen(large, 320, 200);
  const std::string right = Extended(0x4D);
  const std::string kScripts[] = {
      "Z",                         // zoom twice
      "Z+++" + Extended(0x48),     // sixteen times, moved up
      "E" + right + right + "++",  // the editor: one colour lightened
      "8",                         // eight colours
      "D\r\r ",                    // the plot dialog with its defaults
      "Dxx\rx\r  ",                // eight pens, double stroke
  };
  for (const std::string& keys : kScripts) {
    SCOPED_TRACE(keys);
    const KeysOutcome on_large = Run(BuildInterlacedGif(large), keys);
    const KeysOutcome on_small = Run(BuildInterlacedGif(small), keys);
    EXPECT_EQ(on_large.framebuffer, on_small.framebuffer);
    EXPECT_EQ(on_large.colours, on_small.colours);
    // The dialog clears the text screen; otherwise it still holds the
    // information screen, which tells the sizes.
    if (keys.starts_with("D")) {
      EXPECT_EQ(on_large.text, on_small.text);
    }
    EXPECT_EQ(on_large.plot_files, on_small.plot_files);
  }
  // The plot scripts did write plot files.
  EXPECT_FALSE(Run(BuildInterlacedGif(large), "D\r\r ").plot_files.empty());
}

}  // namespace
}  // namespace rastron::testing
