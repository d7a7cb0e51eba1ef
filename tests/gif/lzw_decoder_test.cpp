// The decoder's output stream: code-size growth, Clear and End codes, codes
// above the table's top, the 12-bit reset, the dropped last code, broken
// chains and files that end early, each against the step-by-step decoder.
#include "gif/lzw_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "gif/decode_run.h"
#include "gif/literal_decoder.h"
#include "gif/raster_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

class LzwDecoderTest : public ProgramTest {
 protected:
  // Decodes the file and returns the framebuffer's picture area.
  std::vector<std::uint8_t> Decode(const GifParts& g) {
    WriteFile(kPictureFile, BuildGifFile(g));
    EXPECT_EQ(RunBody(ReadAndDecode), 0);
    return ShownPixels(g.width, g.height).pixels;
  }
  // What the step-by-step decoder and cursor give for the same file.
  static std::vector<std::uint8_t> Literally(const GifParts& g, LiteralResult* result = nullptr) {
    std::vector<std::uint8_t> bytes = BuildGifFile(g);
    LiteralResult literal = DecodeLiterally(bytes, 13 + 768 + g.extensions.size() + 10);
    if (result != nullptr) *result = literal;
    return PlaceLiterally(literal.stream, g.width, g.height, g.interlaced);
  }
};

TEST_F(LzwDecoderTest, EdgeCasesOfTheCodeStream) {
  struct Case {
    const char* name;
    GifParts gif;
    std::vector<std::uint8_t> first_pixels;  // the top row, as expected
  };
  const std::vector<Case> kCases = {
      {"roots after a Clear",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}),
       {1, 2, 3, 0, 0, 0, 0, 0}},
      {"Clear after Clear outputs nothing",
       CodedPicture(8, 1, 2, {{4, 3}, {4, 3}, {1, 3}, {5, 3}}),
       {1, 0, 0, 0, 0, 0, 0, 0}},
      {"End after Clear ends without output",
       CodedPicture(8, 1, 2, {{4, 3}, {5, 3}, {1, 3}}),
       {0, 0, 0, 0, 0, 0, 0, 0}},
      // 1, then code 6 = TableTop + 1: the string 1 1, and it becomes entry 6.
      {"code TableTop + 1", CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 3}}), {1, 1, 1, 1, 1, 0, 0, 0}},
      // 2, then code 7 while TableTop is 5: 2 and its own first colour.
      {"code far above TableTop", CodedPicture(8, 1, 2, {{4, 3}, {2, 3}, {7, 3}, {5, 3}}), {2, 2, 2, 0, 0, 0, 0, 0}},
      // Width grows to 4 bits once entry 7 is made (after the third code).
      {"growth from 3 to 4 bits",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {2, 4}, {5, 4}}),
       {1, 2, 3, 2, 0, 0, 0, 0}},
      // Without an End code the last code ends with the last bit and is dropped.
      {"last code dropped", CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}), {1, 2, 3, 0, 0, 0, 0, 0}},
      {"last code kept before an End code",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}}),
       {1, 2, 3, 1, 0, 0, 0, 0}},
      {"code across sub-blocks",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}}, 1),
       {1, 2, 3, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> shown = Decode(c.gif);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.begin() + 8), c.first_pixels);
    EXPECT_EQ(shown, Literally(c.gif));
  }
}

TEST_F(LzwDecoderTest, MinimumCodeSizeEightGrowsToTwelveBitsAndResetsWithoutClear) {
  // 256 roots, then codes that each lengthen the table by one: the width is
  // 9 bits to entry 511, 10 to 1023, 11 to 2047, 12 to 4095, then the table
  // starts afresh at 12 bits and the codes go on.
  GifParts g = CodedPicture(320, 200, 8, {{256, 9}});
  unsigned top = 257, width = 9;
  for (int k = 0; k < 5000; ++k) {
    g.codes.push_back({static_cast<unsigned>(k * 7 % 256), static_cast<int>(width)});
    if (k > 0 && ++top == (1u << width) - 1) {
      if (width < 12)
        ++width;
      else
        top = 257;
    }
  }
  g.codes.push_back({257, static_cast<int>(width)});
  LiteralResult literal;
  std::vector<std::uint8_t> expected = Literally(g, &literal);
  EXPECT_GT(literal.first_full_table_reset, 0);
  EXPECT_EQ(Decode(g), expected);
  EXPECT_EQ(Decode(g)[4999], static_cast<std::uint8_t>(4999 * 7 % 256));
}

TEST_F(LzwDecoderTest, RandomCodeStreamsGiveTheStepByStepDecodersPixels) {
  // Random codes, valid or not, of the width the decoder expects: chains
  // that point upwards, undefined codes, resets at 12 bits.
  std::mt19937 random(12345);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    int min_code_size = 2 + static_cast<int>(random() % 7);
    GifParts g = CodedPicture(320, 200, min_code_size, {{1u << min_code_size, min_code_size + 1}},
                              1 + static_cast<int>(random() % 255));
    g.interlaced = round % 3 == 0;
    unsigned width = static_cast<unsigned>(min_code_size) + 1;
    for (int k = 0; k < 3000; ++k) {
      unsigned code = random() % (1u << width);
      if (code == (1u << min_code_size) + 1) continue;
      g.codes.push_back({code, static_cast<int>(width)});
      if (random() % 97 == 0) width = std::min(12u, width + 1);
    }
    EXPECT_EQ(Decode(g), Literally(g));
  }
}

TEST_F(LzwDecoderTest, AChainThatNeverReachesARootEndsTheDecodingWithTheRowsDrawn) {
  // Undefined code 7 makes OldCode 7; the next code then makes entry 7 with
  // itself as prefix, and code 7 can never reach a root.
  GifParts g = CodedPicture(8, 2, 2, {{4, 3}, {1, 3}, {7, 3}, {1, 3}, {7, 4}, {1, 4}, {5, 4}});
  std::vector<std::uint8_t> shown = Decode(g);
  EXPECT_EQ(last_exit_.code, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.begin() + 5), (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
  EXPECT_EQ(shown, Literally(g));
}

TEST_F(LzwDecoderTest, AFileThatEndsInsideTheRasterIsAReadError) {
  std::vector<std::uint8_t> bytes = BuildGifFile(CodedPicture(8, 8, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 3}}));
  bytes.resize(bytes.size() - 3);  // the data byte's block, its end and the trailer
  bytes.back() = 9;                // a block longer than what follows
  WriteFile(kPictureFile, bytes);
  EXPECT_EQ(RunBody(ReadAndDecode), 100);
}

TEST_F(LzwDecoderTest, AFirstSubBlockOfLengthZeroDrawsNothing) {
  std::vector<std::uint8_t> bytes = BuildGifFile(CodedPicture(8, 8, 2, {}));
  WriteFile(kPictureFile, bytes);
  EXPECT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_EQ(ShownPixels(8, 8).pixels, std::vector<std::uint8_t>(64, 0));
}

}  // namespace
}  // namespace rastron::testing
