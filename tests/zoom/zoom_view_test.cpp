// The zoom viewer driven by keys: the part of the picture each view shows,
// the quick and computed two-times views, the end keys and the refusal tone.
#include "zoom/zoom_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "shell/main_loop.h"
#include "support/program_test.h"
#include "zoom/zoom_picture.h"

namespace rastron::testing {
namespace {

using Frame = std::array<std::uint8_t, pc::kVideoMemorySize>;

// Runs the zoom viewer inside the program under test, so a key string plus the global picture and
// zoom state decide what ends up in video memory. ViewAfter copies that memory into a Frame once
// the run is over, and tests compare such frames with window arithmetic or with each other. Tests
// that call DrawZoom or ShowQuickZoom directly do so within RunBody, after ShowZoomPicture has
// prepared the screen copy and the doubled picture.
class ZoomViewTest : public ProgramTest {
 protected:
  // Runs the viewer on the picture with the keys; the run ends at the key
  // wait after the last key, with that view on the screen.
  Frame ViewAfter(Coding coding, const std::string& keys) {
    RunBody(
        [coding] {
          ShowZoomPicture(coding);
          ZoomView();
          return 0;
        },
        keys);
    // The copy is needed because the next run draws over the same video memory, and callers hold
    // frames of several runs side by side.
    Frame frame{};
    std::copy(Framebuffer().begin(), Framebuffer().end(), frame.begin());
    return frame;
  }
};

// The number of screen pixels that do not show picture pixel
// (first_column + px / m, first_row + py / m), the row held at the last one.
int PixelsOffTheWindow(const Frame& columns, const Frame& rows, int level, int first_column, int first_row) {
  const int m = 1 << level;
  int off = 0;
  for (int py = 0; py < 200; ++py) {
    for (int px = 0; px < 320; ++px) {
      const auto at = static_cast<std::size_t>(py * 320 + px);
      const int column = first_column + px / m;
      const int row = std::min(first_row + py / m, 199);
      // One byte cannot hold both coordinates, so each place is checked in two frames, one coding
      // columns and one coding rows. Columns wrap at 256: column 300 is stored as 44, which is why
      // the expected column is masked, while rows stay below 200 and need no mask.
      if (columns[at] != (column & 0xFF) || rows[at] != row) ++off;
    }
  }
  return off;
}

TEST_F(ZoomViewTest, EachViewShowsThePictureWindowOfItsCentreAndLevel) {
  struct Case {
    const char* name;
    std::string keys;
    int level;
    int first_column;
    int first_row;
  };
  const std::string three_up = "+++";
  // The expected corners follow from a centre that starts at (160, 100): the first column is x -
  // 160/m and the first row y - 100/m, in whole numbers. At level 4, m is 16, giving 160 - 10 =
  // 150 and 100 - 6 = 94. For "44446" the centre goes 160, 120, 80 and is held at 80 twice, then 6
  // moves it to 120, so the window starts at 40; unheld presses would have ended at the left edge
  // instead.
  const Case kCases[] = {
      {"start: columns 80-239, rows 50-149", "", 1, 80, 50},
      {"level 4 at the centre: columns 150-169, rows 94-106, the last 8 screen rows high", three_up, 4, 150, 94},
      {"a fourth + leaves level 4", three_up + "+", 4, 150, 94},
      {"page down at level 1: columns 160-319, rows 100-199", Extended(keys::kPageDown), 1, 160, 100},
      {"home at level 2: columns 0-79, rows 0-49", "+" + Extended(keys::kHome), 2, 0, 0},
      {"page up at level 3", "++" + Extended(keys::kPageUp), 3, 280, 0},
      {"level 4 at X = 10, - to level 3 moves the centre to 20", three_up + Extended(keys::kHome) + "-", 3, 0, 0},
      {"the clamped centre is kept: a step right after it",
       three_up + Extended(keys::kHome) + "-" + Extended(keys::kRight), 3, 4, 0},
      {"presses toward an edge do not pile up",
       "4444"
       "6",
       1, 40, 50},
      {"arrows step by 4", Extended(keys::kRight) + Extended(keys::kDown) + Extended(keys::kDown), 1, 84, 58},
      {"arrows left and up", Extended(keys::kLeft) + Extended(keys::kUp), 1, 76, 46},
      {"digits step by 40 at every level", "+62", 2, 160, 115},
      {"digits 8 and 4", "84", 1, 40, 10},
      {"end at level 3: the row below the picture shows the last row", "++" + Extended(keys::kEnd), 3, 0, 176},
      {"end at level 4: the row below the picture shows the last row", three_up + Extended(keys::kEnd), 4, 0, 188},
      {"page down at level 4", three_up + Extended(keys::kPageDown), 4, 300, 188},
      {"keys without a meaning draw nothing new", "+xq" + Extended(keys::kF1), 2, 120, 75},
      {"- goes back a level", "++-", 2, 120, 75},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same keys are run twice, once for each coding, so both frames show the same window.
    Frame columns = ViewAfter(Coding::Column, c.keys);
    Frame rows = ViewAfter(Coding::Row, c.keys);
    EXPECT_EQ(PixelsOffTheWindow(columns, rows, c.level, c.first_column, c.first_row), 0);
  }
}

TEST_F(ZoomViewTest, PlusAtSixteenTimesIsRefusedWithTheTone) {
  // Three presses climb from level 1 to level 4, the highest, without a tone; the single tone
  // counted later therefore belongs to the fourth press.
  ViewAfter(Coding::Scene, "+++");
  EXPECT_TRUE(frontend_.Tones().empty());
  ViewAfter(Coding::Scene, "++++");
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 420);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 100);
}

// Level-1 centres, the corners and the middle among them.
constexpr std::array<std::array<std::int16_t, 2>, 7> kLevelOneCentres{{
    {80, 50},
    {240, 150},
    {80, 150},
    {240, 50},
    {160, 100},
    {81, 51},
    {123, 149},
}};

TEST_F(ZoomViewTest, QuickTwoTimesViewIsTheComputedOnePixelForPixel) {
  RunBody([] {
    ShowZoomPicture(Coding::Scene);
    EXPECT_TRUE(QuickZoom);
    // A level-1 window is 100 rows high, and the doubled picture changes blocks at row 100. Centre
    // row 50 reads only the first block, 150 only the second, and 100 half of each; 51 and 149
    // take a single row from the other block, where an error of one row would show.
    for (const auto& centre : kLevelOneCentres) {
      SCOPED_TRACE(::testing::Message() << "centre " << centre[0] << ", " << centre[1]);
      ShowQuickZoom(centre[0], centre[1]);
      Frame quick{};
      std::copy(Framebuffer().begin(), Framebuffer().end(), quick.begin());
      // Clearing the flag makes DrawZoom compute the view from the screen copy although the
      // doubled picture exists. It is set again below, before the next centre is shown.
      QuickZoom = false;
      std::int16_t x = centre[0], y = centre[1], level = 1;
      DrawZoom(x, y, level);
      QuickZoom = true;
      EXPECT_TRUE(std::equal(quick.begin(), quick.end(), Framebuffer().begin()));
    }
    return 0;
  });
}

TEST_F(ZoomViewTest, QuickViewComesFromTheDoubledPicture) {
  RunBody([] {
    ShowZoomPicture(Coding::Scene);
    // Without the screen copy only the doubled picture can give the view.
    std::fill(ScreenSave.begin(), ScreenSave.end(), 0);
    // Centre (100, 60) puts picture pixel (20, 10) at the top left. The window covers rows 10 to
    // 109, so it also crosses from the first zoom block to the second at screen row 180.
    std::int16_t x = 100, y = 60, level = 1;
    DrawZoom(x, y, level);
    int off = 0;
    for (int py = 0; py < 200; ++py) {
      for (int px = 0; px < 320; ++px) {
        off += Framebuffer()[static_cast<std::size_t>(py * 320 + px)] !=
                       PicturePixel(Coding::Scene, 20 + px / 2, 10 + py / 2)
                   ? 1
                   : 0;
      }
    }
    EXPECT_EQ(off, 0);
    return 0;
  });
}

TEST_F(ZoomViewTest, ViewsLookTheSameWithoutTheDoubledPicture) {
  struct Case {
    const char* name;
    const char* free_memory;  // nullptr: the default, enough for everything
    const char* typed_ahead;  // a key waiting when the build starts
    bool quick_zoom;
  };
  const Case kCases[] = {
      {"the doubled picture built", nullptr, "", true},
      {"too little memory for the zoom blocks", "100000", "", false},
      {"the build stopped by a waiting key", nullptr, "x", false},
  };
  const std::string keys[] = {"", Extended(keys::kPageDown), "4" + Extended(keys::kDown)};
  for (const auto& k : keys) {
    Frame first{};
    for (const auto& c : kCases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", keys of " << k.size());
      // The limit has to be set before the run, since ShowZoomPicture sets the blocks aside during
      // it, and removed afterwards so that the next case gets the default again.
      if (c.free_memory != nullptr) setenv("RASTRON_FREE_MEMORY", c.free_memory, 1);
      // A waiting x stops the build but stays in the keyboard buffer; the viewer gives it no
      // meaning, so the view is still comparable.
      frontend_.TypeAhead(c.typed_ahead);
      Frame frame = ViewAfter(Coding::Scene, k);
      unsetenv("RASTRON_FREE_MEMORY");
      // Checks that the case really took its intended path; otherwise equal frames would prove
      // nothing about the other one.
      EXPECT_EQ(QuickZoom, c.quick_zoom);
      EXPECT_TRUE(HaveScreenSave);
      // The loop goes by reference, so the address identifies the first case, whose frame is the
      // standard for the later ones.
      if (&c == &kCases[0]) {
        first = frame;
      } else {
        EXPECT_TRUE(frame == first);
      }
    }
  }
}

TEST_F(ZoomViewTest, EndKeysPutThePictureBackAndLeaveTheNextKey) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case kCases[] = {
      {"- at level 1", "-"},
      {"Z", "Z"},
      {"z", "z"},
      {"Escape", std::string(1, kEscape)},
      {"Z at level 3 after moves", "++6" + Extended(keys::kDown) + "Z"},
      {"- back down to level 0", "++---"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Set when the viewer has returned, then the code of the next key read.
    bool viewer_returned = false;
    std::uint8_t next_key = 0;
    RunBody(
        [&] {
          ShowZoomPicture(Coding::Scene);
          // The palette in force stays in force.
          Palette[1] = RgbTriple{63, 0, 0};
          LoadPalette();
          ZoomView();
          viewer_returned = true;
          next_key = pc::ReadKey();
          return 0;
        },
        c.keys + "Q");
    // A viewer that missed its end key would take the Q itself and keep waiting, leaving this flag
    // false.
    EXPECT_TRUE(viewer_returned);
    EXPECT_EQ(next_key, 'Q');
    EXPECT_TRUE(std::equal(ScreenSave.begin(), ScreenSave.end(), Framebuffer().begin()));
    // Each colour has three registers, so register 3 is the first component of colour 1, the 63
    // loaded before the viewer started.
    EXPECT_EQ(pc::CurrentDisplay().colour_registers[3], 63);
  }
}

TEST_F(ZoomViewTest, EscapeInTheViewerDoesNotEndThePictureLoop) {
  bool picture_loop_ended = false;
  auto body = [&picture_loop_ended] {
    ShowZoomPicture(Coding::Scene);
    RunPictureLoop();
    picture_loop_ended = true;
    return 0;
  };
  // The flag is not reset between the runs, so the run that must leave it false comes first. Here
  // the only Escape closes the viewer and the picture loop is left waiting for a key; in the
  // second run another Escape reaches the loop and ends it.
  RunBody(body, std::string("z") + kEscape);
  EXPECT_FALSE(picture_loop_ended);
  RunBody(body, std::string("z") + kEscape + kEscape);
  EXPECT_TRUE(picture_loop_ended);
}

}  // namespace
}  // namespace rastron::testing
