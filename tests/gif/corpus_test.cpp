// Every picture of the corpus made by third-party encoders decodes to the
// colour indices giflib gives, everywhere the picture is shown.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif/decode_run.h"
#include "gif/literal_decoder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The corpus, made once per build tree by the script next to this test.
fs::path CorpusDirectory() {
  fs::path directory = fs::path(RASTRON_BINARY).parent_path() / "gif-corpus";
  std::string command = "/usr/bin/python3 " RASTRON_SOURCE_DIR "/tests/gif/make_corpus.py " + directory.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return directory;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// giflib's first image: its size, and its indices row by row.
struct OraclePicture {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;
};

OraclePicture DecodeWithGiflib(const fs::path& path) {
  OraclePicture picture;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return picture;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    picture.width = image.ImageDesc.Width;
    picture.height = image.ImageDesc.Height;
    picture.interlaced = image.ImageDesc.Interlace;
    picture.pixels.assign(image.RasterBits, image.RasterBits + picture.width * picture.height);
  }
  DGifCloseFile(gif, &error);
  return picture;
}

// The position of the first LZW data byte of the first image.
std::size_t RasterStart(const std::vector<std::uint8_t>& data) {
  std::size_t at = 13 + ((data[10] & 0x80) ? (3u << ((data[10] & 7) + 1)) : 0);
  while (data[at] == 0x21) {
    at += 2;
    while (data[at] != 0) at += data[at] + 1u;
    ++at;
  }
  std::uint8_t packed = data[at + 9];
  return at + 10 + ((packed & 0x80) ? (3u << ((packed & 7) + 1)) : 0);
}

class CorpusTest : public ProgramTest {};

TEST_F(CorpusTest, EveryPictureShowsGiflibsIndices) {
  fs::path corpus = CorpusDirectory();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    OraclePicture oracle = DecodeWithGiflib(entry.path());
    ASSERT_GT(oracle.width, 0);
    std::vector<std::uint8_t> bytes = FileBytes(entry.path());
    WriteFile(kPictureFile, bytes);
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_EQ(ImageWidth, oracle.width);
    EXPECT_EQ(ImageHeight, oracle.height);
    ShownArea shown = ShownPixels(oracle.width, oracle.height);
    // Without a Clear code after a full table the decoder starts afresh at 12
    // bits, so giflib is the judge only up to there and the step-by-step
    // decoder after it.
    long agreed = static_cast<long>(oracle.pixels.size());
    std::vector<std::uint8_t> expected = oracle.pixels;
    if (name.starts_with("noclear")) {
      LiteralResult literal = DecodeLiterally(bytes, RasterStart(bytes));
      ASSERT_GT(literal.first_full_table_reset, 0);
      agreed = literal.first_full_table_reset;
      std::vector<std::uint8_t> placed = PlaceLiterally(literal.stream, oracle.width, oracle.height, false);
      EXPECT_TRUE(std::equal(placed.begin(), placed.begin() + agreed, oracle.pixels.begin()));
      EXPECT_NE(placed, oracle.pixels) << "the fresh table gives other colours";
      expected = placed;
    }
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        std::uint8_t want = expected[static_cast<std::size_t>(y) * oracle.width + x];
        if (shown.four_bits) want &= 15;
        std::uint8_t got = shown.pixels[static_cast<std::size_t>(y) * shown.width + x];
        if (got != want && wrong++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << int(got) << " not " << int(want);
      }
    }
    EXPECT_EQ(wrong, 0);
    ++files;
  }
  EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace rastron::testing
