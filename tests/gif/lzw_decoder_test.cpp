// The decoder's output stream: code-size growth, Clear and End codes, codes
// above the table's top, a full table before its Clear code, the last code
// of a stream without an End code, broken chains and files that end early, each against the
// step-by-step decoder (and giflib where the stream is valid).
#include "gif/lzw_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "gif/decode_run.h"
#include "gif/giflib_oracle.h"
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
      // Without an End code the last code ends with the data's last bit: it
      // is whole and shown.
      {"last code ending with the data",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}),
       {1, 2, 3, 1, 0, 0, 0, 0}},
      {"last code ending with the data across sub-blocks",
       CodedPicture(8, 1, 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}}, 1),
       {1, 2, 3, 1, 0, 0, 0, 0}},
      // Five-bit codes: after three of them one bit is left, set, which a
      // code 1 would begin with; it is too short for a code and dropped.
      {"last code cut short by the data",
       CodedPicture(8, 1, 4, {{16, 5}, {1, 5}, {2, 5}, {1, 1}}),
       {1, 2, 0, 0, 0, 0, 0, 0}},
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

// Streams without an End code whose last code ends with the data's last
// bit, as a conformance suite has them: every reader shows that code's pixel.
TEST_F(LzwDecoderTest, TheLastCodeOfAStreamWithoutAnEndCodeIsShownAsGiflibShowsIt) {
  struct Case {
    const char* name;
    GifParts gif;
    std::vector<std::uint8_t> pixels;
  };
  const std::vector<Case> kCases = {
      // Clear and one pixel: two 8-bit codes, two bytes.
      {"1x1, 8-bit codes", CodedPicture(1, 1, 7, {{128, 8}, {77, 8}}), {77}},
      // Clear and one pixel: two 4-bit codes in one byte.
      {"1x1, 4-bit codes", CodedPicture(1, 1, 3, {{8, 4}, {5, 4}}), {5}},
      // Clear and two pixels: three 8-bit codes.
      {"2x1, 8-bit codes", CodedPicture(2, 1, 7, {{128, 8}, {3, 8}, {100, 8}}), {3, 100}},
      // Two pixels without a Clear code: two 4-bit codes in one byte.
      {"2x1, no Clear code", CodedPicture(2, 1, 3, {{6, 4}, {2, 4}}), {6, 2}},
      // A string entry last: 1, 2, then entry 10 (1 2), twelve bits in all
      // after the Clear, the last sub-block one byte long.
      {"4x1, an entry last", CodedPicture(4, 1, 3, {{8, 4}, {1, 4}, {2, 4}, {10, 4}}, 1), {1, 2, 1, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> shown = Decode(c.gif);
    EXPECT_EQ(shown, c.pixels);
    EXPECT_EQ(shown, Literally(c.gif));
    OraclePicture oracle = DecodeWithGiflib(directory_ / kPictureFile);
    EXPECT_EQ(shown, oracle.pixels);
  }
}

// Minimum code size 8 and codes that each lengthen the table by one: the
// width is 9 bits to entry 511, 10 to 1023, 11 to 2047, 12 to 4095. Then
// the table is full: `after_full` 12-bit codes follow, each of them a root
// or an entry made before, then a Clear code if `clear`, and a few 9-bit
// codes that start the table afresh. The picture is 200 pixels wide and as
// high as the stream needs; roots sent before it all (and cleared) make the
// stream fill its last row exactly, as giflib wants.
GifParts FullTablePicture(int after_full, bool clear, bool interlaced) {
  constexpr int kWidth = 200;
  std::vector<Code> codes;
  unsigned top = 257, width = 9;
  for (int k = 0; top < 4095; ++k) {
    codes.push_back({static_cast<unsigned>(k * 7 % 256), static_cast<int>(width)});
    if (k > 0 && ++top == (1u << width) - 1 && width < 12) ++width;
  }
  for (int k = 0; k < after_full; ++k) {
    // Entries from all over the full table, and roots between them.
    unsigned code = k % 3 == 0 ? static_cast<unsigned>(k % 256) : 258 + static_cast<unsigned>(k * 977) % 3838;
    codes.push_back({code, 12});
  }
  if (clear) {
    codes.push_back({256, 12});
    for (unsigned code : {5u, 6u, 258u, 259u}) codes.push_back({code, 9});
  }
  codes.push_back({257, clear ? 9 : 12});
  GifParts g = CodedPicture(kWidth, 1, 8, codes);
  long pixels = static_cast<long>(DecodeLiterally(BuildGifFile(g), 13 + 768 + 10).stream.size());
  g.height = static_cast<int>((pixels + kWidth - 1) / kWidth);
  g.interlaced = interlaced;
  std::vector<Code> lead = {{256, 9}};
  for (long k = pixels; k < static_cast<long>(g.height) * kWidth; ++k)
    lead.push_back({static_cast<unsigned>(k % 256), 9});
  lead.push_back({256, 9});
  g.codes.insert(g.codes.begin(), lead.begin(), lead.end());
  return g;
}

TEST_F(LzwDecoderTest, AFullTableKeepsTwelveBitCodesAndAddsNothingUntilAClearCode) {
  struct Case {
    const char* name;
    GifParts gif;
  };
  const std::vector<Case> kCases = {
      {"never cleared", FullTablePicture(4000, false, false)},
      {"cleared three codes later", FullTablePicture(3, true, false)},
      {"cleared at once", FullTablePicture(0, true, false)},
      {"cleared later, interlaced", FullTablePicture(2000, true, true)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LiteralResult literal;
    std::vector<std::uint8_t> expected = Literally(c.gif, &literal);
    ASSERT_GT(literal.first_full_table, 0) << "the table must fill";
    std::vector<std::uint8_t> shown = Decode(c.gif);
    EXPECT_EQ(shown, expected);
    OraclePicture oracle = DecodeWithGiflib(directory_ / kPictureFile);
    EXPECT_EQ(static_cast<int>(literal.stream.size()), c.gif.width * c.gif.height);
    EXPECT_EQ(shown, oracle.pixels);
  }
}

TEST_F(LzwDecoderTest, RandomCodeStreamsGiveTheStepByStepDecodersPixels) {
  // Random codes, valid or not, each of the width the decoder expects from
  // the table's growth: chains that point upwards, undefined codes, a rare
  // Clear code, tables that fill and stay full.
  std::mt19937 random(12345);
  int filled = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    unsigned min_code_size = 2 + random() % 7;
    unsigned clear = 1u << min_code_size, end = clear + 1;
    GifParts g = CodedPicture(320, 200, static_cast<int>(min_code_size), {{clear, static_cast<int>(min_code_size) + 1}},
                              1 + static_cast<int>(random() % 255));
    g.interlaced = round % 3 == 0;
    unsigned top = end, width = min_code_size + 1;
    bool first = true;
    for (int k = 0; k < 6000; ++k) {
      // Mostly codes in the table or the next one, now and then any code.
      unsigned span = random() % 64 == 0 ? 1u << width : std::min(top + 2, 1u << width);
      unsigned code = random() % span;
      if (code == end || (code == clear && random() % 8 != 0)) continue;
      g.codes.push_back({code, static_cast<int>(width)});
      if (code == clear) {
        top = end, width = min_code_size + 1, first = true;
      } else if (first) {
        first = false;
      } else if (top < 4095 && ++top == (1u << width) - 1 && width < 12) {
        ++width;
      }
    }
    LiteralResult literal;
    std::vector<std::uint8_t> expected = Literally(g, &literal);
    filled += literal.first_full_table > 0;
    EXPECT_EQ(Decode(g), expected);
  }
  EXPECT_GT(filled, 10) << "rounds whose table fills";
}

// A code stream of long strings, as large areas of one colour give, of at
// least a million colours: mostly the newest entry or the one about to be
// made, now and then an older entry or a root, a rare Clear code; the table
// fills and stays full for a while.
GifParts LongStringPicture(unsigned seed, int width, bool interlaced) {
  std::mt19937 random(seed);
  GifParts g = CodedPicture(width, 1, 8, {{256, 9}});
  std::array<long, 4096> length{};
  unsigned top = 257, code_width = 9, old = 0;
  bool first = true;
  for (long pixels = 0; pixels < 1'000'000;) {
    unsigned pick = random() % 1000;
    unsigned code = first || pick < 5 || top == 257 ? random() % 256
                    : pick < 500                    ? top + (top < 4095 ? 1 : 0)
                    : pick < 850                    ? top
                                                    : 258 + random() % (top - 257);
    if (!first && random() % 8000 == 0) code = 256;
    g.codes.push_back({code, static_cast<int>(code_width)});
    if (code == 256) {
      top = 257, code_width = 9, first = true;
      continue;
    }
    if (!first && top < 4095) {
      length[++top] = length[old] + 1;
      if (top == (1u << code_width) - 1 && code_width < 12) ++code_width;
    }
    pixels += code < 256 ? 1 : length[code];
    first = false;
    old = code;
  }
  g.codes.push_back({257, static_cast<int>(code_width)});
  // As many whole rows as the stream fills, and a few colours more, which
  // start again at the top.
  long pixels = static_cast<long>(DecodeLiterally(BuildGifFile(g), 13 + 768 + 10).stream.size());
  g.height = static_cast<int>(pixels / width);
  g.interlaced = interlaced;
  return g;
}

TEST_F(LzwDecoderTest, LongStringsGiveTheStepByStepDecodersPixelsIntoARasterAndOnTheScreen) {
  struct Case {
    const char* name;
    GifParts gif;
  };
  const std::vector<Case> kCases = {
      {"in stream order", LongStringPicture(1, 1500, false)},
      {"interlaced", LongStringPicture(2, 1300, true)},
      {"narrow, in stream order", LongStringPicture(3, 64, false)},
      {"as wide as the 16-colour screen", LongStringPicture(4, 640, false)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> expected = Literally(c.gif);
    WriteFile(kPictureFile, BuildGifFile(c.gif));
    ASSERT_EQ(RunBody(ReadAndDecodeIntoRaster), 0);
    EXPECT_TRUE(WholeRaster == expected);
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    ShownArea shown = ShownPixels(c.gif.width, c.gif.height);
    std::vector<std::uint8_t> expected_shown;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        std::uint8_t colour = expected[static_cast<std::size_t>(y) * c.gif.width + x];
        expected_shown.push_back(shown.four_bits ? colour & 15 : colour);
      }
    }
    EXPECT_TRUE(shown.pixels == expected_shown);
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

TEST_F(LzwDecoderTest, AFileThatEndsInsideTheRasterEndsThePictureThereAsAnEndCodeWould) {
  // Sub-blocks of three bytes: 1 2 3 1 in 3-bit and 4-bit codes, then pixels
  // of 2 after a Clear, 3 bits each.
  std::vector<Code> codes = {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {4, 4}};
  for (int i = 0; i < 20; ++i) codes.push_back({2, 3});
  codes.push_back({5, 3});
  GifParts g = CodedPicture(8, 8, 2, codes, 3);
  const std::vector<std::uint8_t> whole = BuildGifFile(g);
  const std::size_t data = 13 + 768 + 10 + 1;  // the first length byte
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t pixels;  // shown from the stream's start
  };
  const Case kCases[] = {
      {"before the first length byte", data, 0},
      {"after the first length byte", data + 1, 0},
      // 8 bits: a Clear and one 3-bit code, two bits left.
      {"inside the first sub-block", data + 2, 1},
      {"after the first sub-block", data + 4, 5},
      // Five bytes of data: the two 4-bit codes end at bit 22, then 3-bit
      // codes of 2 to bit 40.
      {"inside the second sub-block", data + 7, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(kPictureFile, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.length)));
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_TRUE(FileEndedEarly);
    std::vector<std::uint8_t> shown = ShownPixels(8, 8).pixels;
    std::vector<std::uint8_t> expected(64, 0);
    const std::vector<std::uint8_t> full = {1, 2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    std::copy_n(full.begin(), c.pixels, expected.begin());
    EXPECT_EQ(shown, expected);
    LiteralResult literal = DecodeLiterally(
        std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.length)), data - 1);
    EXPECT_TRUE(literal.truncated);
    EXPECT_EQ(shown, PlaceLiterally(literal.stream, 8, 8, false));
  }
  WriteFile(kPictureFile, whole);
  ASSERT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_FALSE(FileEndedEarly);
}

TEST_F(LzwDecoderTest, AFirstSubBlockOfLengthZeroDrawsNothing) {
  std::vector<std::uint8_t> bytes = BuildGifFile(CodedPicture(8, 8, 2, {}));
  WriteFile(kPictureFile, bytes);
  EXPECT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_EQ(ShownPixels(8, 8).pixels, std::vector<std::uint8_t>(64, 0));
}

}  // namespace
}  // namespace rastron::testing
