// Palette transforms: cycle, rotate, lighten, darken, grey and the eight-colour reduction.
#pragma once

#include <cstdint>

namespace rastron {

void PaletteCycle();
void RotateRgb();
// entry below ColorCount changes that colour alone; otherwise every colour.
void Lighten(std::int16_t entry);
void Darken(std::int16_t entry);
void GreyScale(std::int16_t entry);
void ReduceToEightColors(bool load);
void ToggleEightColors();

void ResetPaletteState();

}  // namespace rastron
