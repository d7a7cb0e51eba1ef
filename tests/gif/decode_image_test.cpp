// Pixel placement: the row order of plain and interlaced pictures, short
// interlaced pictures, the top-left placement, pixels beyond the image, the
// graph mode and the 16-colour screen, rows below the screen.
#include "gif/decode_image.h"

#include <gtest/gtest.h>

#include "gif/decode_run.h"
#include "gif/raster_builder.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

class DecodeImageTest : public ProgramTest {
 protected:
  // Decodes a picture whose pixels are given row by row.
  ShownArea Show(GifPicture picture) {
    WriteFile(kPictureFile, BuildGif(picture));
    EXPECT_EQ(RunBody(ReadAndDecode), 0);
    return ShownPixels(picture.width, picture.height);
  }
};

// A picture of width 1 whose pixel on stream position k is k, so that each
// row shows when it was written.
GifPicture StreamOrderColumn(int height, bool interlaced) {
  GifPicture picture;
  picture.width = 1;
  picture.height = height;
  picture.bits_per_pixel = 8;
  for (int k = 0; k < height; ++k) picture.pixels.push_back(static_cast<std::uint8_t>(k));
  picture.interlaced = interlaced;
  return picture;
}

TEST_F(DecodeImageTest, RowsComeInTheOrderOfTheirPasses) {
  struct Case {
    const char* name;
    int height;
    bool interlaced;
    std::vector<int> rows;  // the row each stream position goes to
  };
  const Case kCases[] = {
      {"plain", 4, false, {0, 1, 2, 3}},
      {"interlaced 8 rows", 8, true, {0, 4, 2, 6, 1, 3, 5, 7}},
      {"interlaced 5 rows", 5, true, {0, 4, 2, 1, 3}},
      {"interlaced 4 rows: no second pass", 4, true, {0, 2, 1, 3}},
      {"interlaced 2 rows: first and last pass", 2, true, {0, 1}},
      {"interlaced 3 rows", 3, true, {0, 2, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ShownArea shown = Show(StreamOrderColumn(c.height, c.interlaced));
    for (std::size_t k = 0; k < c.rows.size(); ++k)
      EXPECT_EQ(shown.pixels[static_cast<std::size_t>(c.rows[k])], k) << "position " << k;
  }
  ShownArea tall = Show(StreamOrderColumn(200, true));
  std::vector<int> order;
  for (int first : {0, 4, 2, 1}) {
    for (int y = first; y < 200; y += first == 0 ? 8 : first * 2) order.push_back(y);
  }
  for (std::size_t k = 0; k < order.size(); ++k) ASSERT_EQ(tall.pixels[static_cast<std::size_t>(order[k])], k);
}

TEST_F(DecodeImageTest, APictureIsPlacedTopLeftWithEveryRowItsWidthWhateverItsLeftPosition) {
  GifParts g = CodedPicture(3, 2, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}, {3, 4}, {5, 4}});
  g.left = 100;
  WriteFile(kPictureFile, BuildGifFile(g));
  ASSERT_EQ(RunBody(ReadAndDecode), 0);
  const auto& frame = pc::CurrentDisplay().video_memory;
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 4), (std::vector<std::uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 320, frame.begin() + 324),
            (std::vector<std::uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(frame[100], 0);
}

TEST_F(DecodeImageTest, PixelsBeyondTheImageStartAgainAtTheTop) {
  GifPicture picture;
  picture.width = 2;
  picture.height = 2;
  picture.bits_per_pixel = 2;
  picture.pixels = {1, 1, 1, 1, 2, 3};
  ShownArea shown = Show(picture);
  EXPECT_EQ(shown.pixels, (std::vector<std::uint8_t>{2, 3, 1, 1}));
}

// Rows below the screen are decoded without being drawn; the rows of the
// later passes and the pixels beyond the image still land where they belong.
TEST_F(DecodeImageTest, RowsBelowTheScreenAreSkippedAndLaterPixelsStillLandInPlace) {
  // Over a hundred thousand pixels below the screen in every pass.
  constexpr int kWidth = 300;
  constexpr int kHeight = 3000;
  auto colour = [](int x, int y) { return static_cast<std::uint8_t>((y * 5 + x / 16) & 255); };
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    GifPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.bits_per_pixel = 8;
    picture.interlaced = interlaced;
    std::vector<int> stream_rows;
    for (int first : interlaced ? std::vector<int>{0, 4, 2, 1} : std::vector<int>{0}) {
      int step = !interlaced ? 1 : first == 0 ? 8 : first * 2;
      for (int y = first; y < kHeight; y += step) stream_rows.push_back(y);
    }
    for (int y : stream_rows) {
      for (int x = 0; x < kWidth; ++x) picture.pixels.push_back(colour(x, y));
    }
    // Two rows more than the image: a plain picture starts again at the top.
    if (!interlaced) picture.pixels.insert(picture.pixels.end(), 2 * kWidth, 255);
    ShownArea shown = Show(picture);
    ASSERT_EQ(shown.height, 480);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        int want = (!interlaced && y < 2 ? 255 : colour(x, y)) & 15;
        int got = shown.pixels[static_cast<std::size_t>(y * shown.width + x)];
        if (got != want && wrong++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << " not " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(DecodeImageTest, LargePicturesUseTheGraphModeOfTheirHeightAndShowTheLowFourBits) {
  struct Case {
    int width;
    int height;
    bool mcga;
    int screen_rows;
  };
  for (const Case& c : std::initializer_list<Case>{{320, 200, true, 200},
                                                   {321, 200, false, 350},
                                                   {640, 350, false, 350},
                                                   {640, 351, false, 480},
                                                   {800, 600, false, 480}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    GifPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.bits_per_pixel = 8;
    picture.pixels.assign(static_cast<std::size_t>(c.width) * c.height, 17);
    Show(picture);
    const pc::Display& display = pc::CurrentDisplay();
    EXPECT_EQ(McgaMode, c.mcga);
    EXPECT_EQ(display.mode, c.mcga ? pc::VideoMode::Mcga256 : pc::VideoMode::Ega16);
    if (c.mcga) {
      EXPECT_EQ(display.video_memory[63999], 17);
      continue;
    }
    EXPECT_EQ(display.ega_height, c.screen_rows);
    int last_row = std::min(c.height, c.screen_rows) - 1;
    EXPECT_EQ(display.ega_pixels[static_cast<std::size_t>(last_row * 640 + std::min(c.width, 640) - 1)], 1);
    if (c.width < 640) {
      EXPECT_EQ(display.ega_pixels[static_cast<std::size_t>(c.width)], 0);
    }
  }
}

TEST_F(DecodeImageTest, WithoutAVgaTheMessageIsShownAndTheProgramEndsWithCodeOne) {
  frontend_.SetHasVga(false);
  WriteFile(kPictureFile, BuildGif(StreamOrderColumn(2, false)));
  EXPECT_EQ(RunBody(ReadAndDecode), 1);
  EXPECT_EQ(Row(25).substr(0, 60), "Graphics Error... VGA card is required to view GIF graphics.");
}

}  // namespace
}  // namespace rastron::testing
