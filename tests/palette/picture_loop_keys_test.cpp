// The palette keys as the picture loop dispatches them: typed characters, the
// second codes of extended keys, the eight-colour key, and the keys of the
// 256-colour mode left alone in a 16-colour picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "palette/palette_picture.h"
#include "shell/main_loop.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

// Feeds strings of keys to the picture loop and compares the palette it leaves with tables worked
// out here from DistinctColours. Loop shows picture_ afresh inside the run, so key effects add up
// within one string but not from one call to the next, and picture_ has to be changed before the
// call. The escape key added at the end lets the loop return. Tones are cleared first, so a check
// on them sees just the latest run.
class PaletteKeysTest : public PalettePictureTest {
 protected:
  void Loop(const std::string& keys) {
    frontend_.ClearTones();
    RunBody(
        [this] {
          ShowPalettePicture();
          RunPictureLoop();
          return 0;
        },
        keys + kEscape);
  }
};

// What the palette becomes from the file's colours by each key.
PaletteTable Cycled() {
  PaletteTable p = DistinctColours();
  // Rotates left by one: entry 0 takes entry 1 and entry 15 takes entry 0, while entries from 16
  // on keep their place.
  std::rotate(p.begin(), p.begin() + 1, p.begin() + 16);
  return p;
}
PaletteTable Greyed() {
  PaletteTable p = DistinctColours();
  for (int i = 0; i < 16; ++i) {
    RgbTriple& c = p[static_cast<std::size_t>(i)];
    // The sum is made in int, so it does not overflow a byte; (5, 20, 40) gives 65 / 3 = 21.
    auto g = static_cast<std::uint8_t>((c.red + c.green + c.blue) / 3);
    c = {g, g, g};
  }
  return p;
}
PaletteTable Rotated() {
  PaletteTable p = DistinctColours();
  for (int i = 0; i < 16; ++i) {
    RgbTriple& c = p[static_cast<std::size_t>(i)];
    // The braces build a new triple before the assignment, so red is read before it is
    // overwritten: (5, 20, 40) becomes (20, 40, 5).
    c = {c.green, c.blue, c.red};
  }
  return p;
}

TEST_F(PaletteKeysTest, KeysAndTheSecondCodesOfExtendedKeys) {
  struct Case {
    const char* name;
    std::string keys;
    PaletteTable (*expected)();
  };
  const Case kCases[] = {
      {"P cycles", "p", Cycled},
      {"cursor-down cycles", Extended(keys::kDown), Cycled},
      {"G greys", "G", Greyed},
      {"W greys as G does", "W", Greyed},
      {"w too", "w", Greyed},
      {"Home greys", Extended(keys::kHome), Greyed},
      {"R rotates", "r", Rotated},
      {"Insert rotates", Extended(keys::kInsert), Rotated},
      {"F9 restores", "GRP" + Extended(keys::kF9), DistinctColours},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Loop(c.keys);
    const PaletteTable expected = c.expected();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadedColour(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(frontend_.Tones().empty());
  }
}

TEST_F(PaletteKeysTest, LightenAndDarkenKeysActOnTheWholePaletteWithoutATone) {
  picture_.colours[2] = {63, 1, 30};
  Loop("+");
  EXPECT_EQ(LoadedColour(2), (RgbTriple{63, 3, 32}));
  Loop("--");
  // This run starts from (63, 1, 30) again: two steps of 2 give red 59 and blue 26, and green
  // stays at 1 because a step would take it below 0.
  EXPECT_EQ(LoadedColour(2), (RgbTriple{59, 1, 26}));
  EXPECT_TRUE(frontend_.Tones().empty());
}

TEST_F(PaletteKeysTest, WhileTheReductionIsOnEveryTransformKeyBeepsAndEightBringsBackTheColours) {
  // G acts before 8 switches the reduction on; the six keys after it are refused with one beep
  // each.
  Loop("G8PR+-GW");
  ASSERT_EQ(frontend_.Tones().size(), 6u);
  for (const auto& tone : frontend_.Tones()) {
    EXPECT_EQ(tone.hertz, 880);
    EXPECT_EQ(tone.duration_ms, 50);
  }
  EXPECT_EQ(LoadedColour(0), (RgbTriple{0, 0, 0})) << "grey (21, 21, 21) reduced";
  Loop("G8PR+-GW8");
  const PaletteTable greyed = Greyed();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadedColour(i), greyed[static_cast<std::size_t>(i)]) << i;
}

TEST_F(PaletteKeysTest, RestoreAfterTheReductionAndThenAFreshReduction) {
  // C switches the reduction off and loads the file's colours, where a second 8 would bring back
  // the grey.
  Loop("G8C");
  EXPECT_FALSE(EightColors);
  EXPECT_EQ(LoadedColour(0), (RgbTriple{5, 20, 40}));
  Loop("G8C8");
  EXPECT_TRUE(EightColors);
  EXPECT_EQ(SavedPalette, FilePalette) << "the file's colours were saved";
  EXPECT_EQ(LoadedColour(0), (RgbTriple{0, 0, 63}));
}

TEST_F(PaletteKeysTest, TheEditorOpensFromTheLoopAndLeavesItsColours) {
  Loop("e+E");
  EXPECT_EQ(LoadedColour(0), (RgbTriple{7, 22, 42}));
  EXPECT_EQ(ScreenPixel(0, 0), PicturePixelAt(0, 0)) << "the top rows are back";
}

TEST_F(PaletteKeysTest, EditorAndEightColoursDoNothingInASixteenColourPicture) {
  picture_.mcga_mode = false;
  Loop("eE8+");
  EXPECT_FALSE(EightColors);
  EXPECT_TRUE(frontend_.Tones().empty());
  const RgbTriple lightened{7, 22, 42};
  EXPECT_EQ(Palette[0], lightened) << "the editor read no key: + acted on the whole palette";
  // A 16-colour mode loads colour codes instead of triples, so the expected colours are converted
  // first.
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[0], EgaColorCode(7, 22, 42));
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[1], EgaColorCode(14, 35, 7));
  const auto& pixels = pc::CurrentDisplay().ega_pixels;
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

}  // namespace
}  // namespace rastron::testing
