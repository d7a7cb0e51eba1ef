// Every picture of the corpus made by third-party encoders decodes to the
// colour indices giflib gives, everywhere the picture is shown, and into a
// whole raster exactly as giflib's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/decode_run.h"
#include "gif/giflib_oracle.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The corpus, made once per build tree by the script next to this test.
fs::path CorpusDirectory() {
  fs::path directory = fs::path(RASTRON_BINARY).parent_path() / "gif-corpus";
  std::string command = "/usr/bin/python3 " RASTRON_SOURCE_DIR "/tests/gif/make_corpus.py " + directory.string();
  // The script runs again on each call, and a nonzero exit status is recorded as a failure without
  // stopping the caller.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return directory;
}

// Gives an empty vector when the file cannot be opened.
std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusTest : public ProgramTest {};

TEST_F(CorpusTest, EveryPictureShowsGiflibsIndices) {
  fs::path corpus = CorpusDirectory();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    OraclePicture oracle = DecodeWithGiflib(entry.path());
    // The width is the row stride below, and a failed assertion ends the whole test, leaving later
    // files unchecked.
    ASSERT_GT(oracle.width, 0);
    std::vector<std::uint8_t> bytes = FileBytes(entry.path());
    WriteFile(kPictureFile, bytes);
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_EQ(ImageWidth, oracle.width);
    EXPECT_EQ(ImageHeight, oracle.height);
    ShownArea shown = ShownPixels(oracle.width, oracle.height);
    const std::vector<std::uint8_t>& expected = oracle.pixels;
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        // The shown area can be smaller than the picture, so each buffer keeps its own stride: if
        // 800 columns are shown as 640, pixel (0, 1) is expected[800] but shown.pixels[640].
        std::uint8_t want = expected[static_cast<std::size_t>(y) * oracle.width + x];
        // The 16-colour screen keeps the low four bits, so index 17 is expected as 1.
        if (shown.four_bits) want &= 15;
        std::uint8_t got = shown.pixels[static_cast<std::size_t>(y) * shown.width + x];
        // Only the first five differences are printed, but the count runs on for the check after
        // the loops.
        if (got != want && wrong++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << int(got) << " not " << int(want);
      }
    }
    EXPECT_EQ(wrong, 0);
    ++files;
  }
  // Keeps an empty or half-made corpus from passing with few or no pictures compared.
  EXPECT_GE(files, 20);
}

TEST_F(CorpusTest, EveryPictureDecodesIntoAWholeRasterAsGiflibsOwn) {
  fs::path corpus = CorpusDirectory();
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    OraclePicture oracle = DecodeWithGiflib(entry.path());
    WriteFile(kPictureFile, FileBytes(entry.path()));
    ASSERT_EQ(RunBody(ReadAndDecodeIntoRaster), 0);
    // Must come before std::mismatch, which reads as many oracle pixels as WholeRaster holds and
    // checks no end.
    ASSERT_EQ(WholeRaster.size(), oracle.pixels.size());
    auto wrong = std::mismatch(WholeRaster.begin(), WholeRaster.end(), oracle.pixels.begin());
    if (wrong.first != WholeRaster.end()) {
      // Offset 605 in a picture 300 wide is pixel (5, 2).
      auto at = wrong.first - WholeRaster.begin();
      ADD_FAILURE() << "pixel (" << at % oracle.width << ", " << at / oracle.width << "): " << int(*wrong.first)
                    << " not " << int(*wrong.second);
    }
  }
}

}  // namespace
}  // namespace rastron::testing
