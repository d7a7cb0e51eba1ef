// The header, colour tables, marker colours, the information rows drawn
// from what was read, the extension blocks skipped, local tables, files
// without tables and the refusals with their messages.
#include "gif/gif_reader.h"

#include <gtest/gtest.h>

#include "gif/decode_run.h"
#include "gif/lzw_decoder.h"
#include "gif/raster_builder.h"
#include "shell/information_screen.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

// A 1 by 1 picture with 2 ^ bits colours, colour k = (k, 2k, 4k) * 4.
std::vector<std::uint8_t> SmallGif(int bits) {
  GifPicture picture;
  picture.bits_per_pixel = bits;
  for (int k = 0; k < (1 << bits); ++k)
    picture.colours.insert(picture.colours.end(), {std::uint8_t(4 * k), std::uint8_t(8 * k), std::uint8_t(255)});
  picture.pixels = {0};
  return BuildGif(picture);
}

class GifReaderTest : public ProgramTest {
 protected:
  // Reads kPictureFile up to its image, drawing the information rows as
  // the main loop does; returns the run's exit code.
  int ReadUpToImage() {
    verdict_ = ImageVerdict::Readable;
    return RunBody([this] {
      FileName = kPictureFile;
      if (!OpenGifFile()) return 1;
      signature_accepted_ = ReadGifHeader();
      DrawNameRows();
      if (signature_accepted_) {
        ReadColorTable();
        verdict_ = ReadImageDescriptor();
        if (verdict_ == ImageVerdict::Readable) DrawSizeRows();
      }
      pc::Close(GifFile);
      return 0;
    });
  }

  // Reads the file of these bytes up to its image.
  void Read(const std::vector<std::uint8_t>& bytes) {
    WriteFile(kPictureFile, bytes);
    ASSERT_EQ(ReadUpToImage(), 0);
  }

  // What reading the file up to its image gave.
  ImageVerdict verdict_ = ImageVerdict::Readable;
  bool signature_accepted_ = false;
};

TEST_F(GifReaderTest, TheSignatureIgnoresCaseAndAWrongOneStopsAfterRowTwo) {
  struct Case {
    const char* signature;
    bool accepted;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"GIF", true}, {"gIf", true}, {"gif", true}, {"GIX", false}, {"FIG", false}}) {
    SCOPED_TRACE(c.signature);
    std::vector<std::uint8_t> bytes = SmallGif(1);
    std::copy(c.signature, c.signature + 3, bytes.begin());
    Read(bytes);
    EXPECT_EQ(signature_accepted_, c.accepted);
    EXPECT_EQ(Row(3), c.accepted ? "\u2551" + std::string(78, ' ') + "\u2551" : std::string(80, ' '));
  }
}

TEST_F(GifReaderTest, RowTwoShowsAnyNameInItsFrame) {
  struct Case {
    const char* name;
    std::string file_name;  // the bytes of the name on this system
    std::string shown;      // what row 2 shows of it, as UTF-8
    int cells;              // the cells it takes
  };
  const Case kCases[] = {
      {"plain", "PICTURE.GIF", "PICTURE.GIF", 11},
      {"UTF-8 letters in code page 437", "Gr\u00fc\u00dfe.gif", "Gr\u00fc\u00dfe.gif", 9},
      {"escape and other control bytes as symbols", "a\x1b]0;x\x07\x9b.gif", "a\u2190]0;x\u2022?.gif", 12},
      {"invalid UTF-8", "\xff\xc3(.gif", "?\?(.gif", 7},
      {"45 characters fill the row", std::string(41, 'n') + ".gif", std::string(41, 'n') + ".gif", 45},
      {"longer names end in the mark", std::string(60, 'n') + ".gif", std::string(44, 'n') + "\u00bb", 45},
  };
  WriteFile(kPictureFile, SmallGif(1));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The file read is kPictureFile; row 2 shows the name FileName gives.
    ASSERT_EQ(RunBody([&c] {
                FileName = kPictureFile;
                if (!OpenGifFile()) return 1;
                FileName = c.file_name;
                ReadGifHeader();
                DrawNameRows();
                pc::Close(GifFile);
                return 0;
              }),
              0);
    EXPECT_EQ(Row(2), "\u2551" + std::string(33, ' ') + c.shown + std::string(45 - c.cells, ' ') + "\u2551");
    // The header's rows end where they should: row 3 is still untouched.
    EXPECT_EQ(Row(3), std::string(80, ' '));
  }
}

TEST_F(GifReaderTest, ColourCountPaletteAndMarkers) {
  struct Case {
    int bits;
    int colours;
  };
  for (const Case& c : std::initializer_list<Case>{{1, 2}, {4, 16}, {7, 128}, {8, 256}}) {
    SCOPED_TRACE(c.colours);
    Read(SmallGif(c.bits));
    EXPECT_EQ(ColorCount, c.colours);
    EXPECT_EQ(Palette[1], (RgbTriple{1, 2, 63})) << "8-bit components divided by four";
    if (c.colours < 256) {
      EXPECT_EQ(RedIndex, c.colours + 1);
      EXPECT_EQ(Palette[RedIndex], (RgbTriple{63, 0, 0}));
      EXPECT_EQ(Palette[WhiteIndex], (RgbTriple{63, 63, 63}));
      EXPECT_EQ(BlackIndex, c.colours + 5);
      EXPECT_EQ(Palette[255], RgbTriple{});
    }
    EXPECT_EQ(FilePalette, Palette);
    EXPECT_EQ(Row(4), "\u2551                   Image Size is   1 x   1 in " +
                          std::string(3 - std::to_string(c.colours).size(), ' ') + std::to_string(c.colours) +
                          " colors                      \u2551");
  }
}

TEST_F(GifReaderTest, ExtensionsAreSkippedAndALocalTableIsThePicturesColours) {
  GifParts g = CodedPicture(7, 3, 2, {{4, 3}, {1, 3}, {5, 3}});
  // A graphic control extension and a comment of two sub-blocks.
  g.extensions = {0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x21, 0xFE, 2, 'h', 'i', 1, '!', 0};
  std::vector<std::uint8_t> bytes = BuildGifFile(g);
  // The image gets a local table of 4 colours (size bits 1), all (200, 100, 40).
  std::size_t descriptor = 13 + 768 + g.extensions.size();
  bytes[descriptor + 9] = 0x81;
  bytes.insert(bytes.begin() + static_cast<long>(descriptor + 10), 12, 0);
  for (int k = 0; k < 4; ++k) {
    bytes[descriptor + 10 + 3 * k] = 200, bytes[descriptor + 11 + 3 * k] = 100, bytes[descriptor + 12 + 3 * k] = 40;
  }
  Read(bytes);
  EXPECT_EQ(verdict_, ImageVerdict::Readable);
  EXPECT_EQ(ImageWidth, 7);
  EXPECT_EQ(ImageHeight, 3);
  EXPECT_EQ(ColorCount, 4);
  EXPECT_EQ(Palette[3], (RgbTriple{50, 25, 10}));
  EXPECT_EQ(RedIndex, 5);
  EXPECT_EQ(FilePalette, Palette);
  EXPECT_EQ(MinCodeSize, 2);
  EXPECT_NE(Row(4).find("Image Size is   7 x   3 in   4 colors"), std::string::npos);
}

TEST_F(GifReaderTest, WithoutColourTablesThePictureGetsGreysFromBlackToWhite) {
  GifParts g = CodedPicture(4, 1, 4, {{16, 5}, {15, 5}, {17, 5}});
  std::vector<std::uint8_t> bytes = BuildGifFile(g);
  bytes[10] = 0x00;  // no global table: 2 colours by the size bits, 16 by the code size
  bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + 768);
  Read(bytes);
  EXPECT_EQ(verdict_, ImageVerdict::Readable);
  EXPECT_EQ(ColorCount, 16);
  EXPECT_EQ(Palette[0], RgbTriple{});
  EXPECT_EQ(Palette[15], (RgbTriple{63, 63, 63}));
  EXPECT_EQ(Palette[5], (RgbTriple{21, 21, 21}));
}

TEST_F(GifReaderTest, RefusedImagesAndTheirMessages) {
  struct Case {
    const char* name;
    int width;
    int height;
    int min_code_size;
    ImageVerdict verdict;
    const char* message;
  };
  const Case kCases[] = {
      {"zero width", 0, 5, 2, ImageVerdict::BadSize, "Unsupported GIF Image Size"},
      {"zero height", 5, 0, 2, ImageVerdict::BadSize, "Unsupported GIF Image Size"},
      {"width 32768", 32768, 5, 2, ImageVerdict::BadSize, "Unsupported GIF Image Size"},
      {"height 65535", 5, 65535, 2, ImageVerdict::BadSize, "Unsupported GIF Image Size"},
      {"width 32767 is read", 32767, 1, 2, ImageVerdict::Readable, ""},
      {"code size 1", 5, 5, 1, ImageVerdict::BadCodeSize, "Invalid GIF Code Size"},
      {"code size 12", 5, 5, 12, ImageVerdict::BadCodeSize, "Invalid GIF Code Size"},
      {"code size 11 is read", 5, 5, 11, ImageVerdict::Readable, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Read(BuildGifFile(CodedPicture(c.width, c.height, c.min_code_size, {})));
    EXPECT_EQ(verdict_, c.verdict);
    EXPECT_EQ(RefusalMessage(verdict_), c.message);
    if (c.verdict != ImageVerdict::Readable) {
      EXPECT_EQ(Row(3), std::string(80, ' ')) << "no size rows";
    }
  }
  std::vector<std::uint8_t> trailer_first = SmallGif(1);
  trailer_first.resize(13 + 6);
  trailer_first.push_back(0x3B);
  Read(trailer_first);
  EXPECT_EQ(verdict_, ImageVerdict::NoPicture);
  EXPECT_EQ(RefusalMessage(verdict_), "No Picture in GIF File");
  trailer_first.back() = 0x00;
  Read(trailer_first);
  EXPECT_EQ(verdict_, ImageVerdict::BadBlock);
}

TEST_F(GifReaderTest, AFileThatEndsBeforeItsImageDataSaysSoWhereverItEnds) {
  // Header, global table, a comment, the descriptor, a local table, the
  // minimum code size: cut after every byte before the data, the reader
  // says the file ended early and reads no further.
  GifParts g = CodedPicture(7, 3, 2, {{4, 3}, {1, 3}, {5, 3}});
  g.extensions = {0x21, 0xFE, 2, 'h', 'i', 1, '!', 0};
  const std::size_t descriptor = 13 + 768 + g.extensions.size();
  const std::vector<std::uint8_t> whole = WithLocalTable(BuildGifFile(g), descriptor, 2, {200, 100, 40});
  const std::size_t data = descriptor + 10 + 12 + 1;
  for (std::size_t length = 0; length <= data; ++length) {
    SCOPED_TRACE(length);
    WriteFile(kPictureFile, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
    ASSERT_EQ(ReadUpToImage(), 0);
    if (length == data) {
      EXPECT_EQ(verdict_, ImageVerdict::Readable);
      EXPECT_FALSE(FileEndedEarly);
    } else if (length < 13) {
      EXPECT_FALSE(signature_accepted_);
      EXPECT_TRUE(FileEndedEarly);
    } else {
      EXPECT_EQ(verdict_, ImageVerdict::EndedEarly);
      EXPECT_TRUE(FileEndedEarly);
      EXPECT_EQ(Row(4), std::string(80, ' ')) << "no size row";
    }
  }
  // A file that is not a GIF is told from one that ends early by the bytes
  // it has.
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{'g', 'i', 'f', '8'},
                                                 std::vector<std::uint8_t>{'G', 'X'}, std::vector<std::uint8_t>{'H'}}) {
    WriteFile(kPictureFile, bytes);
    ASSERT_EQ(ReadUpToImage(), 0);
    EXPECT_FALSE(signature_accepted_);
    EXPECT_EQ(FileEndedEarly, bytes[0] == 'g') << std::string(bytes.begin(), bytes.end());
  }
}

TEST_F(GifReaderTest, TheMainLoopShowsTheRefusalForTwoSecondsAndGoesBackToTheList) {
  std::vector<std::uint8_t> bytes = SmallGif(1);
  bytes.resize(13 + 6);
  bytes.push_back(0x3B);
  WriteFile("EMPTY.GIF", bytes);
  EXPECT_EQ(RunWithKeys("\r"), 0);
  EXPECT_EQ(frontend_.KeyWaits(), 2) << "the list came back for a second key";
  EXPECT_GE(frontend_.Now(), 2000);
  EXPECT_NE(Screen().find("EMPTY.GIF"), std::string::npos);
}

}  // namespace
}  // namespace rastron::testing
