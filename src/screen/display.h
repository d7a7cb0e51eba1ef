// Display services: video modes, the text cursor, the palette load and the
// pixel accessors of the 256-colour screen and its copy.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

void SetVideoMode(std::uint8_t mode);
void SetCursorVisible(bool visible);
// The EGA colour code (laid out in platform/pc.h) nearest a colour of 6-bit
// components: the top two bits of each component.
std::uint8_t EgaColorCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Loads Palette into the display: all 256 colour registers in the 256-colour
// mode, the 16 palette registers otherwise.
void LoadPalette();

// The pixel accessors are defined here so that the loops over whole screens
// (zoom views, plots, the doubled copy) inline them.
inline std::uint8_t GetScreenPixel(std::int16_t x, std::int16_t y) { return pc::VideoMemory()[ScreenRowOffset[y] + x]; }
inline std::uint8_t GetSavedPixel(std::int16_t x, std::int16_t y) { return ScreenSave[ScreenRowOffset[y] + x]; }
inline void PutScreenPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  pc::VideoMemory()[ScreenRowOffset[y] + x] = colour;
}

// Copies the 256-colour screen into ScreenSave.
void SaveScreen();
// Copies ScreenSave back to the 256-colour screen: the picture as it was
// shown, without what the editor or the zoom drew over it.
void RestoreScreen();
// Back from the text mode to the picture: the 256-colour mode set again, the
// file's colours in Palette and loaded, and the screen copy shown.
void RestorePicture();

}  // namespace rastron
