// The palette editor driven by keys over a picture on the 256-colour screen:
// its pages and selection mark, the component marks and steps, the editing
// keys, its end, the refusal without a screen copy, and its marks over a
// picture of 256 colours.
#include "palette/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "palette/palette_picture.h"
#include "palette/transforms.h"
#include "platform/render.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

// Edit draws the picture, runs one string of keys over it and returns, and the Expect methods then
// read the screen that run left behind. A test that wants another picture has to change picture_
// before it calls Edit, since the picture is drawn inside the run. The strip and the marks can be
// checked only after keys without a final E, because the end of the editor puts the picture's rows
// back.
class EditorTest : public PalettePictureTest {
 protected:
  // Opens the editor with the keys; without a final "E" the run ends at the
  // editor's next key wait, with the strip on the screen.
  void Edit(const std::string& keys) {
    // A test may call Edit several times, so the tones of an earlier run must go before a test
    // counts those of this one. The count of key waits is not cleared here.
    frontend_.ClearTones();
    RunBody(
        [this] {
          ShowPalettePicture();
          EditPalette();
          return 0;
        },
        keys);
  }

  // Rows 0 to 11 show the page from base, length positions wide, the red
  // mark at position mark (-1: none), and the picture to the right of it.
  void ExpectStrip(int base, int length, int mark) {
    // Counts each wrong pixel but reports just the first three, so that a shifted strip does not
    // flood the log with up to 3840 failures.
    int wrong = 0;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Swatches are ten pixels wide: x = 25 lies in position 2. With length 16 the strip ends
        // at column 159 and the picture must show from column 160; with length 32 it fills the
        // row.
        const int j = x / 10;
        int expected = PicturePixelAt(x, y);
        // Rows 0 and 1 are the mark's line, index 0 except over the marked position; rows 2 to 11
        // hold the swatch, whose pixel value is the palette entry itself. A mark of -1 equals no
        // j, so the whole line must then be 0.
        if (j < length) expected = y < 2 ? (j == mark ? RedIndex : 0) : base + j;
        if (ScreenPixel(x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // Columns 0 to 9 of rows 12 to 18: lit marks for the components that are on.
  void ExpectComponentMarks(bool red_on, bool green_on, bool blue_on) {
    // Two rows for each component in the order red, green, blue, then one row that stays black
    // whichever components are on.
    const std::uint8_t expected[7] = {red_on ? RedIndex : BlackIndex,
                                      red_on ? RedIndex : BlackIndex,
                                      green_on ? GreenIndex : BlackIndex,
                                      green_on ? GreenIndex : BlackIndex,
                                      blue_on ? BlueIndex : BlackIndex,
                                      blue_on ? BlueIndex : BlackIndex,
                                      BlackIndex};
    for (int row = 0; row < 7; ++row) {
      for (int x = 0; x < 10; ++x) ASSERT_EQ(ScreenPixel(x, 12 + row), expected[row]) << x << ", " << 12 + row;
    }
    EXPECT_EQ(ScreenPixel(10, 12), PicturePixelAt(10, 12)) << "the marks are one swatch wide";
  }
};

// Where there is a mark, the selected entry is base + mark: base 64 with mark 31 means entry 95.
struct PagingCase {
  const char* name;
  std::string keys;
  int base;
  int length;
  int mark;
};

TEST_F(EditorTest, SixteenColoursMakeOnePageWithTheAllColoursPositionAfterIt) {
  // Sixteen entries and the all-colours position make a ring of 17, so 17 presses of M come back
  // to entry 0 and one K from entry 0 lands on the all-colours position.
  const PagingCase kCases[] = {
      {"at the start: entry 0", "", 0, 16, 0},
      {"M moves on", "M", 0, 16, 1},
      {"the Right arrow works as M", Extended(keys::kRight) + Extended(keys::kRight), 0, 16, 2},
      {"entry 15", std::string(15, 'M'), 0, 16, 15},
      {"from 15 to the all-colours position: no mark", std::string(16, 'm'), 0, 16, -1},
      {"and on to entry 0", std::string(17, 'M'), 0, 16, 0},
      {"K from entry 0 goes to the all-colours position", "K", 0, 16, -1},
      {"the Left arrow works as K", Extended(keys::kLeft) + Extended(keys::kLeft), 0, 16, 15},
  };
  for (const PagingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Edit(c.keys);
    ExpectStrip(c.base, c.length, c.mark);
  }
}

TEST_F(EditorTest, A128ColourPictureHasFourPages) {
  picture_.colour_count = 128;
  // Pages hold 32 entries, so the bases are 0, 32, 64 and 96. In the last case the first K goes to
  // the all-colours position, the second to entry 127 and 32 more to entry 95, the last position
  // of page 2.
  const PagingCase kCases[] = {
      {"entry 31", std::string(31, 'M'), 0, 32, 31},
      {"M from 31 shows page 1 marked at its first position", std::string(32, 'M'), 32, 32, 0},
      {"K from 32 shows page 0 marked at its last position", std::string(32, 'M') + "K", 0, 32, 31},
      {"K from 0: all colours, page 3 shown, no mark", "K", 96, 32, -1},
      {"K again: entry 127", "kk", 96, 32, 31},
      {"M from all colours wraps to entry 0 and page 0", "KM", 0, 32, 0},
      {"K from 96 shows page 2", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", 64, 32, 31},
  };
  for (const PagingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Edit(c.keys);
    ExpectStrip(c.base, c.length, c.mark);
  }
}

TEST_F(EditorTest, ComponentKeysSwitchTheirMarkAndStep) {
  struct Case {
    const char* name;
    std::string keys;
    bool red_on, green_on, blue_on;
  };
  // Every case starts with the three components on, so one press switches a component off and a
  // second press brings it back. Small letters count as capitals.
  const Case kCases[] = {
      {"all on at the start", "", true, true, true},
      {"R: red off", "R", false, true, true},
      {"R again: red on", "rR", true, true, true},
      {"G and B", "GB", true, false, false},
      {"Insert works as R, Home as G", Extended(keys::kInsert) + Extended(keys::kHome), false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Edit(c.keys);
    ExpectComponentMarks(c.red_on, c.green_on, c.blue_on);
    // The step is what the mark stands for: 2 while the component is on and 0 while it is off,
    // which leaves that component unchanged when a colour is edited.
    EXPECT_EQ(RedStep, c.red_on ? 2 : 0);
    EXPECT_EQ(GreenStep, c.green_on ? 2 : 0);
    EXPECT_EQ(BlueStep, c.blue_on ? 2 : 0);
  }
}

TEST_F(EditorTest, EditingKeysChangeTheSelectedColourOnTheDisplay) {
  // Entry 0 is (5, 20, 40), entry 1 (12, 33, 5).
  struct Case {
    const char* name;
    std::string keys;
    int entry;
    RgbTriple loaded;
  };
  // A plus or minus moves each component that is on by 2. The grey of entry 0 is 21, the whole
  // part of (5 + 20 + 40) / 3.
  const Case kCases[] = {
      {"+ lightens entry 0 only", "+", 0, {7, 22, 42}},
      {"... and leaves entry 1", "+", 1, {12, 33, 5}},
      {"R then +: red unchanged, green and blue raised", "R+", 0, {5, 22, 42}},
      {"- darkens", "M-", 1, {10, 31, 3}},
      {"W greys", "W", 0, {21, 21, 21}},
      {"C after several changes puts back the file's colour", "+M++WC", 1, {12, 33, 5}},
      {"... and keeps the other entries as edited", "+M++WC", 0, {7, 22, 42}},
      {"C at the all-colours position puts back every colour", "++K-WC", 0, {5, 20, 40}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Edit(c.keys);
    EXPECT_EQ(LoadedColour(c.entry), c.loaded);
    // The program's table and the display's colours are separate, so both are compared: an edit
    // that reached just one of them would fail here.
    EXPECT_EQ(Palette[static_cast<std::size_t>(c.entry)], c.loaded);
    EXPECT_TRUE(frontend_.Tones().empty());
  }
}

TEST_F(EditorTest, LighteningAllColoursGivesNoToneWhereOneColourDoes) {
  // Both colours have components at or near the limit of 63: adding 2 must stop there and not
  // wrap, so 63 stays 63 while 60 becomes 62.
  picture_.colours[0] = {63, 63, 60};
  picture_.colours[7] = {1, 2, 63};
  Edit("K+");
  EXPECT_EQ(LoadedColour(0), (RgbTriple{63, 63, 62}));
  EXPECT_EQ(LoadedColour(7), (RgbTriple{3, 4, 63}));
  // Entry 15 is far from the limit: (46, 23, 27) becomes (48, 25, 29), which shows that the
  // entries left as they were are raised too.
  EXPECT_EQ(LoadedColour(15), (RgbTriple{(15 * 7 + 5) % 64 + 2, (15 * 13 + 20) % 64 + 2, (15 * 29 + 40) % 64 + 2}));
  EXPECT_TRUE(frontend_.Tones().empty());

  // The same colour, now selected alone, ends with the same values but sounds one tone, because
  // components already at 63 cannot rise.
  Edit("+");
  EXPECT_EQ(LoadedColour(0), (RgbTriple{63, 63, 62}));
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 440);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 0);
}

TEST_F(EditorTest, EndPutsTheTopRowsBackAndKeepsTheColours) {
  for (const std::string& keys : {std::string("M+RE"), std::string("M+Re")}) {
    SCOPED_TRACE(keys);
    // The count runs on over both passes of the loop, so the test compares the difference: four
    // waits for the four keys.
    const int waits_before = frontend_.KeyWaits();
    Edit(keys);
    const auto& video = pc::CurrentDisplay().video_memory;
    int wrong = 0;
    for (int i = 0; i < pc::kVideoMemorySize; ++i)
      wrong += video[static_cast<std::size_t>(i)] != PicturePixelAt(i % 320, i / 320);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(LoadedColour(1), (RgbTriple{14, 35, 7}));
    // R had switched red off before the end, yet its step must be 2 again afterwards.
    EXPECT_EQ(RedStep, 2);
    EXPECT_EQ(GreenStep, 2);
    EXPECT_EQ(BlueStep, 2);
    EXPECT_EQ(frontend_.KeyWaits() - waits_before, 4) << "no key is awaited after the end";
  }
}

TEST_F(EditorTest, TheReductionRefusesEditsAndStaysOnAfterTheEnd) {
  // The reduction turns components to 0 or 63: (5, 20, 40) gives (0, 0, 63) and (12, 33, 5) gives
  // (0, 63, 0). The plus after it is refused with a tone and changes nothing.
  Edit("8+");
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 880);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 50);
  EXPECT_EQ(LoadedColour(0), (RgbTriple{0, 0, 63}));

  Edit("+8C");
  EXPECT_TRUE(EightColors);
  EXPECT_EQ(LoadedColour(0), (RgbTriple{5, 20, 40})) << "C puts the file's colour back under the reduction";
  EXPECT_EQ(LoadedColour(1), (RgbTriple{0, 63, 0}));

  // C under the reduction changes what is shown, not the palette kept from before it, so the
  // second 8 brings back the lightened (7, 22, 42) and not the file's (5, 20, 40).
  Edit("+8C8E");
  EXPECT_FALSE(EightColors);
  EXPECT_EQ(LoadedColour(0), (RgbTriple{7, 22, 42})) << "switching off brings back the palette of before";

  // A run starts with the reduction off, whatever the run before left, so a single 8 switches it
  // on.
  Edit("8E");
  EXPECT_TRUE(EightColors);
}

TEST_F(EditorTest, WithoutAScreenCopyTheEditorIsRefusedWithABeep) {
  setenv("RASTRON_FREE_MEMORY", "64000", 1);  // not more than the copy needs
  Edit("M+E");
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  EXPECT_EQ(frontend_.Tones()[0].hertz, 440);
  EXPECT_EQ(frontend_.Tones()[0].duration_ms, 50);
  EXPECT_EQ(ScreenPixel(5, 5), PicturePixelAt(5, 5));
  EXPECT_EQ(Palette, FilePalette);
  // This is the test's one run, so the total can be compared directly: the keys given were never
  // asked for.
  EXPECT_EQ(frontend_.KeyWaits(), 0);
}

TEST_F(EditorTest, With256ColoursTheMarksTakeTheColoursNearestRedGreenBlueAndBlack) {
  picture_.colour_count = 256;
  // An even grey everywhere else leaves entries 200 to 204 as the near matches. Entry 204 repeats
  // 200, so the checks for 200 also require the lower index to win a tie.
  picture_.colours.fill({30, 30, 30});
  picture_.colours[200] = {60, 2, 2};
  picture_.colours[201] = {1, 62, 0};
  picture_.colours[202] = {0, 3, 60};
  picture_.colours[203] = {2, 1, 1};
  picture_.colours[204] = {60, 2, 2};
  Edit("");
  EXPECT_EQ(ScreenPixel(0, 0), 200) << "the selection mark";
  EXPECT_EQ(ScreenPixel(0, 12), 200);
  EXPECT_EQ(ScreenPixel(0, 14), 201);
  EXPECT_EQ(ScreenPixel(0, 16), 202);
  EXPECT_EQ(ScreenPixel(0, 18), 203);
  Edit("R");
  // Pixel (9, 13) is the last column and second row of the red mark, which now takes the entry
  // nearest black.
  EXPECT_EQ(ScreenPixel(9, 13), 203) << "a component that is off";
}

// A picture of the screen's size: a sky graded through the first 96
// colours, a sun and two ranges of hills in the others.
std::uint8_t LandscapePixel(int x, int y) {
  // Squared distance from the sun's centre at (230, 70); the test below for less than 900 gives a
  // radius of 30.
  const int sun = (x - 230) * (x - 230) + (y - 70) * (y - 70);
  const int near_hill = 150 + static_cast<int>(18.0 * std::sin(x / 23.0));
  const int far_hill = 120 + static_cast<int>(14.0 * std::sin(x / 41.0 + 1.0));
  // The nearer shapes are tested first, so that they hide those behind them. The ranges do not
  // overlap: near hills 112 to 127, far hills 96 to 111, sun 88 to 95 and sky 0 to 87.
  if (y > near_hill) return static_cast<std::uint8_t>(112 + std::min(15, (y - near_hill) / 3));
  if (y > far_hill) return static_cast<std::uint8_t>(96 + std::min(15, (y - far_hill) / 3));
  if (sun < 900) return static_cast<std::uint8_t>(88 + sun / 120);
  return static_cast<std::uint8_t>(y * 88 / 200);
}

PaletteTable LandscapeColours() {
  // The loops fill the same index ranges that LandscapePixel returns, so a change to one needs the
  // same change in the other. Entries from 128 up stay black.
  PaletteTable table{};
  for (int i = 0; i < 88; ++i)
    table[i] = {std::uint8_t(5 + i * 58 / 87), std::uint8_t(5 + i * 30 / 87), std::uint8_t(40 - i * 25 / 87)};
  for (int i = 88; i < 96; ++i) table[i] = {63, std::uint8_t(63 - (i - 88) * 3), std::uint8_t(50 - (i - 88) * 5)};
  for (int i = 0; i < 16; ++i) table[96 + i] = {std::uint8_t(10 + i), std::uint8_t(25 + i), std::uint8_t(20 + i)};
  for (int i = 0; i < 16; ++i) table[112 + i] = {std::uint8_t(4 + i), std::uint8_t(15 + i * 2), std::uint8_t(6 + i)};
  return table;
}

// The editor over a landscape after a few changes, as the renderer draws it;
// RASTRON_EDITOR_PNG names a file to save the picture in.
TEST_F(EditorTest, TheRenderedEditorShowsTheSwatchesInThePicturesColours) {
  picture_.colour_count = 128;
  picture_.colours = LandscapeColours();
  picture_.pixel = LandscapePixel;
  RunBody(
      [this] {
        ShowPalettePicture();
        EditPalette();
        return 0;
      },
      std::string(98, 'M') + "B++++++++");
  static pc::Image image;
  pc::RenderDisplay(pc::CurrentDisplay(), image);
  // One image pixel for each screen column, so the positions checked below are screen coordinates.
  ASSERT_EQ(image.width, 320);
  auto rgb = [](RgbTriple c) {
    return std::uint32_t(pc::Widen6(c.red)) << 16 | pc::Widen6(c.green) << 8 | pc::Widen6(c.blue);
  };
  // Entry 98 is at position 98 - 96 = 2, columns 20 to 29.
  EXPECT_EQ(image.At(25, 5), rgb(Palette[98])) << "entry 98 is the third swatch of page 3";
  EXPECT_EQ(image.At(25, 0), 0xFF0000u) << "the selection mark above it";
  EXPECT_EQ(image.At(5, 16), 0x000000u) << "blue is off";
  EXPECT_EQ(Palette[98].blue, LandscapeColours()[98].blue);
  // Eight presses of plus at a step of 2 add 16, taking red from 12 to 28, while blue, switched
  // off by B, stays at 22.
  EXPECT_EQ(Palette[98].red, LandscapeColours()[98].red + 16);
  if (const char* path = std::getenv("RASTRON_EDITOR_PNG")) {
    EXPECT_TRUE(pc::SavePng(image, path));
  }
}

}  // namespace
}  // namespace rastron::testing
