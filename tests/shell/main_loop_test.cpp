// The program's course: start-up memory, the information screen, the picture
// loop's keys and the ways the program ends.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "gif/decode_image.h"
#include "gif/gif_reader.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/display.h"
#include "shell/information_screen.h"
#include "state/state.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron {
namespace {

using testing::BuildGif;
using testing::GifPicture;
using testing::ProgramTest;

// A picture of the given size whose pixels are all index 1.
std::vector<std::uint8_t> PlainGif(int width, int height, int bits) {
  GifPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits_per_pixel = bits;
  picture.colours = {0, 0, 0, 255, 255, 255};
  picture.pixels.assign(static_cast<std::size_t>(width * height), 1);
  return BuildGif(picture);
}

class StartUpTest : public ProgramTest {
 protected:
  void TearDown() override {
    unsetenv("RASTRON_FREE_MEMORY");
    ProgramTest::TearDown();
  }
};

TEST_F(StartUpTest, TheBlocksAreSetAsideOnlyAboveTheirThresholds) {
  struct Case {
    const char* free;
    bool screen_save;
    bool zoom_blocks;
  };
  constexpr std::array<Case, 5> kCases{{
      {"64000", false, false},
      {"64001", true, false},
      {"320000", true, false},  // 256000 left at the second query: not more than 256000
      {"320001", true, true},
      {"10000000", true, true},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.free);
    setenv("RASTRON_FREE_MEMORY", c.free, 1);
    RunWithKeys("\x1b");
    EXPECT_EQ(HaveScreenSave, c.screen_save);
    EXPECT_EQ(HaveZoomBuffers, c.zoom_blocks);
    EXPECT_EQ(QuickZoom, c.zoom_blocks);
    EXPECT_EQ(ScreenSave.size(), c.screen_save ? 64000u : 0u);
    EXPECT_EQ(ZoomBuffer2.size(), c.zoom_blocks ? 64000u : 0u);
  }
}

TEST_F(StartUpTest, EscapeOnTheFileListEndsWithExitCodeZeroOnACleanScreen) {
  EXPECT_EQ(RunWithKeys("\x1b"), 0);
  EXPECT_FALSE(last_exit_.input_ended);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << "row " << row;
  EXPECT_TRUE(pc::CurrentDisplay().CursorVisible());
  EXPECT_EQ(AttributeAt(1, 1) >> 4, 0);
}

// The information screen as the main loop draws it for FileName: all of it
// for a readable image, the name rows alone for any other; the reader's
// verdict in verdict.
int DrawInformationScreen(ImageVerdict& verdict) {
  if (!OpenGifFile()) return 1;
  pc::SetTextBackground(0);
  pc::ClearScreen();
  const bool signature_read = ReadGifHeader();
  DrawNameRows();
  if (!signature_read) return 2;
  ReadColorTable();
  verdict = ReadImageDescriptor();
  if (verdict == ImageVerdict::Readable) {
    DrawSizeRows();
    DrawInformationScreenRest();
  }
  pc::Close(GifFile);
  return 0;
}

int DrawInformationScreen() {
  ImageVerdict verdict{};
  return DrawInformationScreen(verdict);
}

class InformationScreenTest : public ProgramTest {
 protected:
  // Draws the information screen of the named file, with QuickZoom as
  // start-up would have left it.
  void Show(const std::string& name, bool quick_zoom = false) {
    ASSERT_EQ(RunBody([&] {
                FileName = name;
                QuickZoom = quick_zoom;
                return DrawInformationScreen();
              }),
              0);
  }
};

TEST_F(InformationScreenTest, A320By200PictureOffersQuickZoom) {
  WriteFile("PICTURE.GIF", PlainGif(320, 200, 8));
  Show("PICTURE.GIF", true);
  testing::ExpectScreenMatchesGolden(Screen(), "information_320x200");
  for (int row = 1; row <= 23; ++row) {
    if (row == 6 || row == 20) continue;
    EXPECT_EQ(AttributeAt(row >= 17 ? 22 : 1, row), 0x0E) << "row " << row;
  }
  EXPECT_EQ(pc::TextColor(), 15);
}

TEST_F(InformationScreenTest, A320By200PictureWithoutZoomBlocksSaysSo) {
  WriteFile("PICTURE.GIF", PlainGif(320, 200, 8));
  Show("PICTURE.GIF");
  EXPECT_EQ(Row(18), std::string(21, ' ') + "║ NOT ENOUGH MEMORY FOR QUICK ZOOM!  ║" + std::string(21, ' '));
}

TEST_F(InformationScreenTest, A640By480PictureHasNoQuickZoomBox) {
  WriteFile("BIG.GIF", PlainGif(640, 480, 4));
  Show("BIG.GIF", true);
  testing::ExpectScreenMatchesGolden(Screen(), "information_640x480");
  EXPECT_FALSE(McgaMode);
}

TEST_F(InformationScreenTest, LargeSizesKeepTheFrameWholeAndSizesTooLargeAreRefused) {
  // The size row between its sides, the padding giving way to digits beyond
  // three; rows 5 and 7 are the size box's bottom line and the key box's top.
  struct Case {
    int width;
    int height;
    const char* size_row;  // "" for a size the reader refuses
  };
  const Case kCases[] = {
      {999, 999, "║                   Image Size is 999 x 999 in 256 colors                      ║"},
      {1000, 200, "║                   Image Size is 1000 x 200 in 256 colors                     ║"},
      {1024, 768, "║                   Image Size is 1024 x 768 in 256 colors                     ║"},
      {1920, 1080, "║                   Image Size is 1920 x 1080 in 256 colors                    ║"},
      {9999, 10000, "║                   Image Size is 9999 x 10000 in 256 colors                   ║"},
      {12, 32767, "║                   Image Size is  12 x 32767 in 256 colors                    ║"},
      {32767, 32767, "║                   Image Size is 32767 x 32767 in 256 colors                  ║"},
      {32768, 1000, ""},
      {1000, 65535, ""},
      {65535, 65535, ""},
  };
  std::string bottom = "╚", top = "╔";
  for (int column = 2; column < 80; ++column) bottom += "═", top += "═";
  bottom += "╝", top += "╗";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // A Clear and an End code: the reader takes the size from the descriptor.
    testing::GifParts parts;
    parts.width = c.width;
    parts.height = c.height;
    parts.table_bits = 8;
    parts.codes = {{4, 3}, {5, 3}};
    WriteFile("LARGE.GIF", testing::BuildGifFile(parts));
    ImageVerdict verdict{};
    ASSERT_EQ(RunBody([&] {
                FileName = "LARGE.GIF";
                return DrawInformationScreen(verdict);
              }),
              0);
    if (*c.size_row == '\0') {
      EXPECT_EQ(verdict, ImageVerdict::BadSize);
      EXPECT_EQ(Row(4), std::string(80, ' ')) << "no size row";
      continue;
    }
    EXPECT_EQ(Row(4), c.size_row);
    EXPECT_EQ(Row(5), bottom);
    EXPECT_EQ(Row(6), std::string(80, ' '));
    EXPECT_EQ(Row(7), top);
  }
}

class ProgramEndTest : public ProgramTest {};

TEST_F(ProgramEndTest, WithoutAVgaThePictureIsRefusedWithExitCodeOne) {
  WriteFile("PICTURE.GIF", PlainGif(16, 16, 2));
  frontend_.SetHasVga(false);
  int code = RunBody([] {
    FileName = "PICTURE.GIF";
    if (DrawInformationScreen() != 0) return 2;
    if (!OpenGifFile()) return 3;
    ReadGifHeader();
    ReadColorTable();
    ReadImageDescriptor();
    DecodeImage();
    return 4;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Text);
  EXPECT_EQ(Row(25).substr(0, 61), "Graphics Error... VGA card is required to view GIF graphics. ");
  EXPECT_EQ(AttributeAt(1, 25) & 15, 12);
}

TEST_F(ProgramEndTest, AFileThatEndsInItsHeaderIsNamedForTwoSecondsAndTheListComesBack) {
  std::vector<std::uint8_t> gif = PlainGif(8, 8, 1);
  gif.resize(10);
  WriteFile("CUT.GIF", gif);
  // The list, the message, the list again; Escape ends the program.
  EXPECT_EQ(RunWithKeys("\r\x1b"), 0);
  EXPECT_FALSE(last_exit_.input_ended);
  EXPECT_EQ(frontend_.FinalWords(), "");
  EXPECT_EQ(frontend_.Now(), 2000);
  EXPECT_EQ(frontend_.KeyWaits(), 2);
}

// A picture "on the screen" for the picture loop: the palette as the file
// gave it, a changed working palette, and the 256-colour or a 16-colour mode.
template <bool kMcga>
int PictureLoopOnAPicture() {
  ColorCount = 16;
  McgaMode = kMcga;
  for (int i = 0; i < 16; ++i) FilePalette[i] = {std::uint8_t(i * 4), std::uint8_t(63 - i * 4), 7};
  Palette = FilePalette;
  Palette[3] = {1, 2, 3};
  EightColors = true;
  if (kMcga) {
    SetVideoMode(pc::kMcgaVideoMode);
  } else {
    pc::SetGraphMode(1);
  }
  LoadPalette();
  RunPictureLoop();
  return 0;
}

class PictureLoopTest : public ProgramTest {};

TEST_F(PictureLoopTest, RestoreKeyAndItsExtendedTwinBringBackTheFilesColours) {
  for (const std::string& keys :
       {std::string("c\x1b"), std::string("C\x1b"), testing::Extended(pc::keys::kF9) + "\x1b"}) {
    SCOPED_TRACE(keys);
    RunBody(PictureLoopOnAPicture<true>, keys);
    EXPECT_EQ(Palette, FilePalette);
    EXPECT_FALSE(EightColors);
    EXPECT_EQ(pc::CurrentDisplay().colour_registers[3 * 3], FilePalette[3].red);
    EXPECT_EQ(pc::CurrentDisplay().colour_registers[3 * 3 + 1], FilePalette[3].green);
  }
}

TEST_F(PictureLoopTest, RestoreInASixteenColourModeLoadsThePaletteRegisters) {
  RunBody(PictureLoopOnAPicture<false>, "C\x1b");
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[3], EgaColorCode(FilePalette[3].red, FilePalette[3].green, 7));
}

TEST_F(PictureLoopTest, ZoomWithoutAScreenCopyIsRefusedWithABeep) {
  RunBody(PictureLoopOnAPicture<true>, "z\x1b");
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 440);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 50);
}

TEST_F(PictureLoopTest, TheMcgaKeysDoNothingInASixteenColourPicture) {
  RunBody(PictureLoopOnAPicture<false>, "zZeE8d\x1b");
  EXPECT_TRUE(frontend_.Tones().empty());
  EXPECT_TRUE(EightColors);
  EXPECT_FALSE(last_exit_.input_ended);
}

}  // namespace
}  // namespace rastron
