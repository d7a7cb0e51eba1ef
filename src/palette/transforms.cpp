// Palette transforms: each rewrites colours of the working palette and loads
// it into the display; no pixel is touched.
#include "palette/transforms.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/pc.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {

// What Lighten adds to and Darken takes from the red component.
std::uint8_t RedStep = kDefaultStep;
// The same for the green component.
std::uint8_t GreenStep = kDefaultStep;
// The same for the blue component.
std::uint8_t BlueStep = kDefaultStep;

namespace {

// The refusal while the eight-colour reduction is in force.
constexpr int kRefusalHertz = 880;
constexpr int kRefusalMs = 50;
// The tone of a component of the single selected colour at its limit; it
// lasts only until the palette has been loaded.
constexpr int kLimitHertz = 440;
// The VGA's colour registers take 6 bits per component: 0 to 63.
constexpr std::uint8_t kFullComponent = 63;
// Components from this value up turn full in the reduction, those below it off.
constexpr std::uint8_t kHalfComponent = 32;

// The entries a lighten, darken or grey acts on, first to last, and whether
// that is one selected colour.
struct EntryRange {
  int first = 0;
  int last = -1;
  bool single = false;
};

EntryRange RangeOf(std::int16_t entry) {
  if (entry >= ColorCount) return {0, ColorCount - 1, false};
  // A negative entry names no colour: nothing is changed.
  if (entry < 0) return {0, -1, true};
  return {entry, entry, true};
}

// The picture's colours: entries 0 to ColorCount - 1 of Palette.
std::span<RgbTriple> PictureColours() {
  return std::span(Palette).first(static_cast<std::size_t>(std::clamp<int>(ColorCount, 0, 256)));
}

// True, after the refusal beep, when the reduction is in force.
bool RefusedWhileReduced() {
  if (!EightColors) return false;
  SoundFor(kRefusalHertz, kRefusalMs);
  return true;
}

// Moves one component by its step, up or down; false when that would leave
// 0 to 63, and the component then stays as it was.
bool StepComponent(std::uint8_t& component, std::uint8_t step, bool up) {
  if (up ? component > kFullComponent - step : component < step) return false;
  component = static_cast<std::uint8_t>(up ? component + step : component - step);
  return true;
}

// Lighten (up) or Darken (down) of the range of entry.
void StepColours(std::int16_t entry, bool up) {
  if (RefusedWhileReduced()) return;
  const EntryRange range = RangeOf(entry);
  const std::array<std::uint8_t, 3> steps{RedStep, GreenStep, BlueStep};
  bool tone_on = false;
  for (int i = range.first; i <= range.last; ++i) {
    RgbTriple& colour = Palette[static_cast<std::size_t>(i)];
    const std::array<std::uint8_t*, 3> components{&colour.red, &colour.green, &colour.blue};
    for (std::size_t c = 0; c < components.size(); ++c) {
      if (!StepComponent(*components[c], steps[c], up) && range.single && !tone_on) {
        pc::ToneOn(kLimitHertz);
        tone_on = true;
      }
    }
  }
  LoadPalette();
  pc::ToneOff();
}

std::uint8_t ToCorner(std::uint8_t component) { return component >= kHalfComponent ? kFullComponent : 0; }

}  // namespace

void PaletteCycle() {
  if (RefusedWhileReduced()) return;
  // Every colour moves down one index; the colour of index 0 goes to the last.
  std::span<RgbTriple> colours = PictureColours();
  if (!colours.empty()) std::rotate(colours.begin(), colours.begin() + 1, colours.end());
  LoadPalette();
}

void RotateRgb() {
  if (RefusedWhileReduced()) return;
  for (RgbTriple& c : PictureColours()) c = {c.green, c.blue, c.red};
  LoadPalette();
}

void Lighten(std::int16_t entry) { StepColours(entry, true); }

void Darken(std::int16_t entry) { StepColours(entry, false); }

void GreyScale(std::int16_t entry) {
  if (RefusedWhileReduced()) return;
  const EntryRange range = RangeOf(entry);
  for (int i = range.first; i <= range.last; ++i) {
    RgbTriple& c = Palette[static_cast<std::size_t>(i)];
    const auto grey = static_cast<std::uint8_t>((c.red + c.green + c.blue) / 3);
    c = {grey, grey, grey};
  }
  LoadPalette();
}

void ReduceToEightColors(bool load) {
  for (RgbTriple& c : PictureColours()) c = {ToCorner(c.red), ToCorner(c.green), ToCorner(c.blue)};
  if (load) LoadPalette();
}

void ToggleEightColors() {
  if (!EightColors) {
    EightColors = true;
    SavedPalette = Palette;
    ReduceToEightColors(true);
  } else {
    EightColors = false;
    Palette = SavedPalette;
    LoadPalette();
  }
}

void ResetPaletteState() {
  RedStep = kDefaultStep;
  GreenStep = kDefaultStep;
  BlueStep = kDefaultStep;
}

}  // namespace rastron
