// Palette transforms: cycle, rotate, lighten, darken, grey and the eight-colour reduction.
#pragma once

#include <cstdint>

namespace rastron {

// What Lighten adds to and Darken takes from each component; the palette
// editor sets them to 0 for a component that is off, 2 otherwise.
extern std::uint8_t RedStep;
extern std::uint8_t GreenStep;
extern std::uint8_t BlueStep;

// The step every component has outside the palette editor.
constexpr std::uint8_t kDefaultStep = 2;

void PaletteCycle();
void RotateRgb();
// entry below ColorCount changes that colour alone; otherwise every colour.
void Lighten(std::int16_t entry);
void Darken(std::int16_t entry);
void GreyScale(std::int16_t entry);
// Every colour of the picture to the nearest corner of the colour cube; the
// display is loaded only when load is true.
void ReduceToEightColors(bool load);
// Switches the reduction on (saving Palette) or off (bringing it back).
void ToggleEightColors();

void ResetPaletteState();

}  // namespace rastron
