// Palette transforms (not built yet).
#include "palette/transforms.h"

namespace rastron {

void PaletteCycle() {}
void RotateRgb() {}
void Lighten(std::int16_t /*entry*/) {}
void Darken(std::int16_t /*entry*/) {}
void GreyScale(std::int16_t /*entry*/) {}
void ReduceToEightColors(bool /*load*/) {}
void ToggleEightColors() {}
void ResetPaletteState() {}

}  // namespace rastron
