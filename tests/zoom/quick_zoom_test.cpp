// The doubled picture: its layout over the two blocks and the build that a
// waiting key stops.
#include "zoom/quick_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/frontends/headless/headless.h"
#include "shell/main_loop.h"
#include "support/program_test.h"
#include "zoom/zoom_picture.h"

namespace rastron::testing {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;

class QuickZoomTest : public ProgramTest {};

// A byte of the doubled picture read straight from the blocks.
std::uint8_t DoubledAt(int column, int row) {
  if (row < 100) return ZoomBuffer[static_cast<std::size_t>(row * 640 + column)];
  return ZoomBuffer2[static_cast<std::size_t>((row - 100) * 640 + column)];
}

// Marks every byte of both blocks so that untouched rows can be told.
void MarkZoomBlocks() {
  std::fill(ZoomBuffer.begin(), ZoomBuffer.end(), kUntouched);
  std::fill(ZoomBuffer2.begin(), ZoomBuffer2.end(), kUntouched);
}

// The number of rows of the doubled picture that were written.
int WrittenRows() {
  int rows = 0;
  for (int y = 0; y < 200; ++y) {
    bool written = false;
    for (int c = 0; c < 640; ++c) written = written || DoubledAt(c, y) != kUntouched;
    rows += written ? 1 : 0;
  }
  return rows;
}

TEST_F(QuickZoomTest, PutZoomPixelFillsTheRowTableAndSplitsTheRowsOverTheBlocks) {
  RunBody([] {
    SetAsideBlocks();
    MarkZoomBlocks();
    EXPECT_FALSE(ZoomRowsReady);
    PutZoomPixel(0, 0, 1);
    EXPECT_TRUE(ZoomRowsReady);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ZoomRowOffset[static_cast<std::size_t>(i)], i * 640) << "entry " << i;
    PutZoomPixel(5, 99, 2);
    PutZoomPixel(0, 100, 3);
    PutZoomPixel(639, 199, 4);
    EXPECT_EQ(ZoomBuffer[0], 1);
    EXPECT_EQ(ZoomBuffer[99 * 640 + 5], 2);
    EXPECT_EQ(ZoomBuffer2[0], 3);
    EXPECT_EQ(ZoomBuffer2[63999], 4);
    return 0;
  });
}

TEST_F(QuickZoomTest, CompleteBuildDoublesEveryPixelAndKeepsQuickZoom) {
  RunBody([] {
    ShowZoomPicture(Coding::Scene);
    EXPECT_TRUE(QuickZoom);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int c = 0; c < 640; ++c) wrong += DoubledAt(c, y) != PicturePixel(Coding::Scene, c / 2, y) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ZoomBuffer2[63999], PicturePixel(Coding::Scene, 319, 199));
    EXPECT_EQ(ZoomBuffer2[0], PicturePixel(Coding::Scene, 0, 100));
    return 0;
  });
}

TEST_F(QuickZoomTest, KeyWaitingBeforeTheBuildStopsItBeforeRowZero) {
  frontend_.TypeAhead("q");
  RunBody([] {
    SetAsideBlocks();
    DrawScreenPicture(ZoomPicture(Coding::Scene));
    MarkZoomBlocks();
    BuildZoomBuffer();
    EXPECT_FALSE(QuickZoom);
    EXPECT_TRUE(HaveZoomBuffers);
    EXPECT_EQ(WrittenRows(), 0);
    EXPECT_FALSE(ZoomRowsReady);
    // The key is left for the picture loop.
    EXPECT_TRUE(pc::KeyAvailable());
    EXPECT_EQ(pc::ReadKey(), 'q');
    return 0;
  });
}

// A front-end on which a key is typed after a number of looks at the
// keyboard, counted from when it is armed.
class KeyDuringBuildFrontend : public pc::HeadlessFrontend {
 public:
  void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (armed_ && wait_ms == 0 && ++looks_ == key_at_look_) keys.Push('q');
    HeadlessFrontend::Pump(display, keys, wait_ms);
  }
  void Arm(int key_at_look) {
    armed_ = true;
    key_at_look_ = key_at_look;
  }

 private:
  bool armed_ = false;
  int looks_ = 0;
  int key_at_look_ = 0;
};

TEST_F(QuickZoomTest, KeyTypedDuringTheBuildStopsItBeforeTheNextRow) {
  KeyDuringBuildFrontend frontend;
  RunBodyOn(frontend, [&frontend] {
    SetAsideBlocks();
    DrawScreenPicture(ZoomPicture(Coding::Scene));
    MarkZoomBlocks();
    // The key arrives at the 51st test, the one before row 50.
    frontend.Arm(51);
    BuildZoomBuffer();
    EXPECT_FALSE(QuickZoom);
    EXPECT_EQ(WrittenRows(), 50);
    EXPECT_NE(DoubledAt(639, 49), kUntouched);
    EXPECT_EQ(DoubledAt(0, 50), kUntouched);
    EXPECT_EQ(pc::ReadKey(), 'q');
    return 0;
  });
}

}  // namespace
}  // namespace rastron::testing
