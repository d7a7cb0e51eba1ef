// The palette transforms on a picture on the screen: what each does to the
// colours loaded into the display, its limits and tones, the refusal while
// the eight-colour reduction is on, and the reduction switched on and off.
#include "palette/transforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "palette/palette_picture.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

// Runs palette transforms on a freshly shown picture and checks both the Palette table and the
// colours loaded into the display, since a transform could change one without the other. Run shows
// picture_ and applies the transform in one body, so picture_ has to be set before the call and
// each Run starts again from its colours with the reduction off. The transforms work on shared
// globals: Palette, the component steps, EightColors and SavedPalette. Expected values come from
// DistinctColours, FilePalette or plain arithmetic.
class TransformTest : public PalettePictureTest {
 protected:
  // Shows the picture and applies transform to it.
  void Run(const std::function<void()>& transform) {
    RunBody([&] {
      ShowPalettePicture();
      transform();
      return 0;
    });
  }

  // The picture's colours and the markers as loaded, against what they should be.
  void ExpectLoaded(const PaletteTable& expected, int count) {
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Palette[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]);
      EXPECT_EQ(LoadedColour(i), expected[static_cast<std::size_t>(i)]);
    }
  }
};

// The entry the component cases work on.
constexpr int kSubject = 3;

TEST_F(TransformTest, LightenDarkenAndGreyOfOneColourOrAll) {
  struct Case {
    const char* name;
    RgbTriple before;
    // A plain function pointer, which lambdas without captures convert to; ColorCount inside them
    // is read when the transform runs, after the picture is shown.
    void (*transform)();
    RgbTriple after;
    // Expected when a single entry has a component that cannot take its step; the same limit met
    // by a whole-palette call gives no tone.
    bool limit_tone;
  };
  // A step that would leave 0 to 63 is skipped, not clamped: 62 + 2 = 64, so 62 stays 62 and does
  // not become 63. Each component is judged alone. Grey is the sum divided by 3 and rounded down,
  // so (63, 63, 62) gives 188 / 3 = 62.
  const Case kCases[] = {
      {"lighten all: 61 to 63, 62 and 63 stay", {61, 62, 63}, [] { Lighten(ColorCount); }, {63, 62, 63}, false},
      {"lighten one at its limit: the same, with the short tone",
       {61, 62, 63},
       [] { Lighten(kSubject); },
       {63, 62, 63},
       true},
      {"lighten one whose red is 63 still raises green and blue",
       {63, 10, 61},
       [] { Lighten(kSubject); },
       {63, 12, 63},
       true},
      {"lighten one within its limits: no tone", {10, 20, 30}, [] { Lighten(kSubject); }, {12, 22, 32}, false},
      {"darken all: 2 to 0, 1 and 0 stay", {2, 1, 0}, [] { Darken(ColorCount); }, {0, 1, 0}, false},
      {"darken one at its limit gives the tone", {2, 1, 0}, [] { Darken(kSubject); }, {0, 1, 0}, true},
      {"darken one within its limits", {63, 40, 2}, [] { Darken(kSubject); }, {61, 38, 0}, false},
      {"grey of full red", {63, 0, 0}, [] { GreyScale(ColorCount); }, {21, 21, 21}, false},
      {"grey rounds down", {1, 1, 0}, [] { GreyScale(ColorCount); }, {0, 0, 0}, false},
      {"grey of near white", {63, 63, 62}, [] { GreyScale(kSubject); }, {62, 62, 62}, false},
      {"reduction: 31 goes off, 32 full", {31, 32, 63}, [] { ReduceToEightColors(true); }, {0, 63, 63}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // picture_ lasts through the whole loop, so the colours are set anew to drop the previous
    // case's subject.
    picture_.colours = DistinctColours();
    picture_.colours[kSubject] = c.before;
    frontend_.ClearTones();
    Run(c.transform);
    EXPECT_EQ(Palette[kSubject], c.after);
    EXPECT_EQ(LoadedColour(kSubject), c.after);
    if (c.limit_tone) {
      // One tone for the call, not one for each blocked component: (61, 62, 63) has two at their
      // limit when lightened.
      ASSERT_EQ(frontend_.Tones().size(), 1u);
      EXPECT_EQ(frontend_.Tones()[0].hertz, 440);
      EXPECT_EQ(frontend_.Tones()[0].duration_ms, 0) << "the tone lasts only while the palette is loaded";
    } else {
      EXPECT_TRUE(frontend_.Tones().empty());
    }
    // The marker colours after the picture's colours are never touched.
    EXPECT_EQ(LoadedColour(RedIndex), (RgbTriple{63, 0, 0}));
    EXPECT_EQ(LoadedColour(BlueIndex), (RgbTriple{0, 0, 63}));
  }
}

TEST_F(TransformTest, OneEntryLeavesTheOthersAndWholePaletteChangesOnlyThePicturesColours) {
  Run([] { Lighten(kSubject); });
  PaletteTable expected = DistinctColours();
  for (int i = 0; i < 16; ++i) {
    if (i == kSubject) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(LoadedColour(i), expected[static_cast<std::size_t>(i)]);
  }

  Run([] { GreyScale(ColorCount); });
  for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadedColour(i).red, LoadedColour(i).blue) << i;
  // With 16 colours the transform covers entries 0 to 15, so entry 16 shows an end bound that is
  // one too far.
  EXPECT_EQ(Palette[16], DistinctColours()[16]) << "the unwritten entry after the colours";
  EXPECT_EQ(LoadedColour(GreenIndex), (RgbTriple{0, 63, 0}));
}

TEST_F(TransformTest, WholePaletteAtFullIsLeftAloneWithoutATone) {
  // One more step would give 65, so each component is skipped, and a whole-palette call does so
  // silently.
  picture_.colours.fill({63, 63, 63});
  Run([] { Lighten(ColorCount); });
  EXPECT_EQ(LoadedColour(0), (RgbTriple{63, 63, 63}));
  EXPECT_TRUE(frontend_.Tones().empty());
}

TEST_F(TransformTest, AStepOfZeroLeavesItsComponentWithoutATone) {
  picture_.colours[kSubject] = {63, 0, 30};
  Run([] {
    // The steps are set after the picture is shown. A zero step switches its component off, so red
    // at 63 and green at 0 don't count as limits.
    RedStep = 0;
    GreenStep = 0;
    Lighten(kSubject);
    Darken(kSubject);
    Darken(kSubject);
  });
  // Blue still moves by 2: 30 goes to 32, then to 30 and 28.
  EXPECT_EQ(LoadedColour(kSubject), (RgbTriple{63, 0, 28}));
  EXPECT_TRUE(frontend_.Tones().empty());
}

TEST_F(TransformTest, RotateThreeTimesAndCycleColorCountTimesGiveTheStart) {
  struct Case {
    const char* name;
    std::int16_t colours;
    void (*transform)();
  };
  // Three rotations bring (r, g, b) through (g, b, r) and (b, r, g) back to the start, and n
  // cycles of n colours do the same for the entries.
  const Case kCases[] = {
      {"rotate three times, 16 colours", 16,
       [] {
         RotateRgb();
         RotateRgb();
         RotateRgb();
       }},
      {"cycle 2 colours twice", 2,
       [] {
         PaletteCycle();
         PaletteCycle();
       }},
      {"cycle 16 colours 16 times", 16,
       [] {
         for (int i = 0; i < 16; ++i) PaletteCycle();
       }},
      {"cycle 256 colours 256 times", 256,
       [] {
         for (int i = 0; i < 256; ++i) PaletteCycle();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    picture_.colour_count = c.colours;
    Run(c.transform);
    // All 256 entries are compared whatever the colour count, so a cycle of 2 colours that moved
    // entry 2 or a later one would fail.
    ExpectLoaded(FilePalette, 256);
  }
}

TEST_F(TransformTest, OneRotateAndOneCycle) {
  Run(RotateRgb);
  const RgbTriple start = DistinctColours()[5];
  EXPECT_EQ(LoadedColour(5), (RgbTriple{start.green, start.blue, start.red}));

  struct Case {
    const char* name;
    std::int16_t colours;
  };
  for (const Case& c : {Case{"two colours swap", 2}, Case{"256: entry 255 takes entry 0", 256}}) {
    SCOPED_TRACE(c.name);
    picture_.colour_count = c.colours;
    Run(PaletteCycle);
    PaletteTable expected = FilePalette;
    // Each entry takes the next one and the last wraps to the first: with 256 colours, entry 255
    // takes (255 + 1) % 256 = 0. Entries past the count keep the file's colours.
    for (int i = 0; i < c.colours; ++i)
      expected[static_cast<std::size_t>(i)] = FilePalette[static_cast<std::size_t>((i + 1) % c.colours)];
    ExpectLoaded(expected, 256);
  }
}

TEST_F(TransformTest, EveryTransformIsRefusedWhileTheReductionIsOn) {
  struct Case {
    const char* name;
    void (*transform)();
  };
  const Case kCases[] = {
      {"cycle", PaletteCycle},
      {"rotate", RotateRgb},
      {"lighten all", [] { Lighten(ColorCount); }},
      {"lighten one", [] { Lighten(0); }},
      {"darken all", [] { Darken(ColorCount); }},
      {"grey all", [] { GreyScale(ColorCount); }},
      {"grey one", [] { GreyScale(0); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    frontend_.ClearTones();
    RunBody([&] {
      ShowPalettePicture();
      ToggleEightColors();
      // A change not loaded yet shows whether the refusal loads the palette.
      Palette[1] = {1, 2, 3};
      c.transform();
      return 0;
    });
    EXPECT_EQ(Palette[1], (RgbTriple{1, 2, 3}));
    PaletteTable reduced = FilePalette;
    for (int i = 0; i < 16; ++i) {
      RgbTriple& e = reduced[static_cast<std::size_t>(i)];
      // The casts are needed because braces reject narrowing from int. A component of 32 or more
      // goes to 63 and a lower one to 0, so (5, 20, 40) becomes (0, 0, 63).
      e = {std::uint8_t(e.red >= 32 ? 63 : 0), std::uint8_t(e.green >= 32 ? 63 : 0),
           std::uint8_t(e.blue >= 32 ? 63 : 0)};
    }
    // Entry 1 must still show its reduced colour here, not the (1, 2, 3) written to the table: a
    // refusal loads nothing.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(LoadedColour(i), reduced[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(frontend_.Tones().size(), 1u);
    EXPECT_EQ(frontend_.Tones()[0].hertz, 880);
    EXPECT_EQ(frontend_.Tones()[0].duration_ms, 50);
  }
}

TEST_F(TransformTest, ReductionWithoutLoadLeavesTheDisplay) {
  // The argument says whether the reduced table is also loaded; with false, Palette changes and
  // the display keeps the old colours.
  Run([] { ReduceToEightColors(false); });
  EXPECT_EQ(Palette[0], (RgbTriple{0, 0, 63})) << "(5, 20, 40)";
  EXPECT_EQ(LoadedColour(0), (RgbTriple{5, 20, 40}));
  Run([] {
    ReduceToEightColors(true);
    ReduceToEightColors(true);
  });
  EXPECT_EQ(LoadedColour(0), (RgbTriple{0, 0, 63})) << "applying it twice changes nothing more";
}

TEST_F(TransformTest, TogglingTheReductionOffGivesBackThePaletteOfBefore) {
  Run([] {
    GreyScale(ColorCount);
    ToggleEightColors();
  });
  EXPECT_TRUE(EightColors);
  // The palette is saved as it stood when the reduction went on, grey included, not as the file
  // gave it. Since 21 is below 32, the loaded entry turns black.
  EXPECT_EQ(SavedPalette[0], (RgbTriple{21, 21, 21}));
  EXPECT_EQ(LoadedColour(0), (RgbTriple{0, 0, 0}));
  // Showing the picture again starts with the reduction off; otherwise the grey would be refused
  // and the two toggles would end with it on.
  Run([] {
    GreyScale(ColorCount);
    ToggleEightColors();
    ToggleEightColors();
  });
  EXPECT_FALSE(EightColors);
  EXPECT_EQ(LoadedColour(0), (RgbTriple{21, 21, 21}));
  EXPECT_EQ(Palette, SavedPalette);
}

TEST_F(TransformTest, InASixteenColourModeThePaletteRegistersAreLoaded) {
  picture_.mcga_mode = false;
  picture_.colours[0] = {63, 0, 0};
  picture_.colours[1] = {10, 20, 30};
  Run([] { GreyScale(ColorCount); });
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[0], EgaColorCode(21, 21, 21));
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[1], EgaColorCode(20, 20, 20));
  Run(RotateRgb);
  // The picture is shown again, so this rotates the red (63, 0, 0) into (0, 0, 63), not the grey
  // of the run before.
  EXPECT_EQ(pc::CurrentDisplay().ega_palette[0], EgaColorCode(0, 0, 63));
}

TEST_F(TransformTest, ResetPutsTheStepsBackToTwo) {
  // Zero differs from the value expected after the reset, so steps left untouched would be
  // noticed.
  RedStep = GreenStep = BlueStep = 0;
  ResetPaletteState();
  EXPECT_EQ(RedStep, 2);
  EXPECT_EQ(GreenStep, 2);
  EXPECT_EQ(BlueStep, 2);
}

}  // namespace
}  // namespace rastron::testing
