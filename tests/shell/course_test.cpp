// The program's course as a user meets it: from the file list through the
// information screen to the picture and back, and each way the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "plot/plot.h"
#include "shell/main_loop.h"
#include "state/state.h"
#include "support/gif_builder.h"
#include "support/program_test.h"
#include "support/watching_frontend.h"

namespace rastron {
namespace {

using testing::Extended;

class CourseTest : public testing::ProgramTest {
 protected:
  // A small 256-colour picture whose pixels are not all index 0.
  void WritePicture(const std::string& name) {
    testing::GifPicture picture;
    picture.width = 32;
    picture.height = 20;
    picture.bits_per_pixel = 4;
    for (int i = 0; i < 16; ++i) picture.colours.insert(picture.colours.end(), {std::uint8_t(i * 16), 0, 0});
    for (int i = 0; i < 32 * 20; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % 16));
    WriteFile(name, testing::BuildGif(picture));
  }
  bool OnTheFileList() const { return Row(1).rfind("Current Directory is ", 0) == 0; }
};

TEST_F(CourseTest, AFileThatCannotBeOpenedEndsWithItsMessage) {
  std::filesystem::create_directory(directory_ / "OLD.GIF");
  EXPECT_EQ(RunWithKeys("\r"), 0);
  EXPECT_FALSE(last_exit_.input_ended);
  EXPECT_EQ(Row(1).substr(0, 19), "File open error... ");
  EXPECT_EQ(Row(2), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(1, 1) >> 4, 0);
  EXPECT_TRUE(pc::CurrentDisplay().CursorVisible());
}

TEST_F(CourseTest, ABadSignatureIsShownForTwoSecondsAndTheListComesBack) {
  WriteFile("BAD.GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  testing::WatchingFrontend watching;
  watching.Script("\r");
  pc::RunProgram(watching, RastronMain);
  EXPECT_TRUE(watching.InputEnded());  // waiting at the file list again
  EXPECT_TRUE(OnTheFileList());
  EXPECT_EQ(watching.WaitedMs(), 2000);
  const auto timed = std::find_if(watching.pauses_.begin(), watching.pauses_.end(),
                                  [](const testing::WatchingFrontend::Pause& p) { return p.wait_ms > 0; });
  ASSERT_NE(timed, watching.pauses_.end());
  const std::vector<std::string>& rows = timed->rows;
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_NE(rows[1].find("BAD.GIF"), std::string::npos);
  EXPECT_EQ(rows[2], "Invalid GIF Signature" + std::string(59, ' '));
  EXPECT_EQ(rows[3], "Display Aborted" + std::string(65, ' '));
  EXPECT_EQ(rows[4], std::string(80, ' '));
  EXPECT_FALSE(GifFile.IsOpen());
}

TEST_F(CourseTest, EscapeOnTheInformationScreenGoesBackToTheList) {
  WritePicture("A.GIF");
  RunWithKeys("\r\x1b");
  EXPECT_TRUE(last_exit_.input_ended);
  EXPECT_TRUE(OnTheFileList());
  EXPECT_TRUE(frontend_.Tones().empty());
  EXPECT_FALSE(GifFile.IsOpen());
}

TEST_F(CourseTest, APictureIsShownWithItsToneAndEscapeLeavesIt) {
  WritePicture("A.GIF");
  RunWithKeys("\r ");
  EXPECT_TRUE(last_exit_.input_ended);  // waiting in the picture loop
  EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Mcga256);
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 440);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 60);
  RunWithKeys("\r \x1b\x1b");
  EXPECT_EQ(last_exit_.code, 0);
  EXPECT_FALSE(last_exit_.input_ended);
  EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Text);
}

TEST_F(CourseTest, AnExtendedKeyOnTheInformationScreenStopsTheQuickZoomOfThatPictureOnly) {
  WritePicture("A.GIF");
  // The 0 of cursor-down starts the picture; its second code waits, stops
  // the doubled picture before its first row, and cycles the palette.
  RunWithKeys("\r" + Extended(pc::keys::kDown));
  EXPECT_TRUE(last_exit_.input_ended);
  EXPECT_TRUE(std::all_of(ZoomBuffer.begin(), ZoomBuffer.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(Palette[0], FilePalette[1]);
  ASSERT_EQ(frontend_.Tones().size(), 1u);  // the picture's tone still sounds
  // Leaving the picture gives the next one its doubled picture again.
  RunWithKeys("\r" + Extended(pc::keys::kDown) + "\x1b\r ");
  EXPECT_TRUE(QuickZoom);
  EXPECT_EQ(ZoomBuffer[2 * 5 + 1], 5);      // pixel (5, 0) doubled
  EXPECT_EQ(ZoomBuffer[25 * 640 + 11], 0);  // row 25 lies below the picture
}

TEST_F(CourseTest, F10PlotsOnlyInThe256ColourMode) {
  // F10's second code is D: in the 256-colour mode it opens the plot dialog,
  // where a key counts the pens up before Enter, Enter and Escape abort.
  WritePicture("A.GIF");
  RunWithKeys("\r " + Extended(pc::keys::kF10) + " \r\r\x1b\x1b\x1b");
  EXPECT_EQ(PenCount, 7);
  EXPECT_EQ(last_exit_.code, 0);
}

TEST_F(CourseTest, F10DoesNothingInASixteenColourPicture) {
  testing::GifPicture wide;
  wide.width = 321;
  wide.height = 2;
  wide.bits_per_pixel = 4;
  wide.pixels.assign(321 * 2, 3);
  WriteFile("WIDE.GIF", testing::BuildGif(wide));
  RunWithKeys("\r " + Extended(pc::keys::kF10) + " \r\r\x1b\x1b\x1b");
  EXPECT_EQ(PenCount, 6);
  EXPECT_FALSE(McgaMode);
  EXPECT_EQ(last_exit_.code, 0);
}

}  // namespace
}  // namespace rastron
