// Setting up the picture's graphics mode and placing its decoded pixels.
#pragma once

#include <cstdint>
#include <span>

namespace rastron {

// Puts the picture on the screen in its graphics mode with Palette loaded;
// without a VGA it reports so and ends the program with exit code 1.
void DecodeImage();
// The steps of DecodeImage between the decoder's two entry points: the pixel
// cursor to the top-left corner, then the graphics mode and the palette.
void StartPixelCursor();
void SetUpGraphics();
// Writes colours at the pixel cursor in stream order and moves the cursor on:
// the design's PlacePixel, taking a row piece at a time rather than a pixel.
void PlacePixels(std::span<const std::uint8_t> colours);

void ResetDecodeState();

}  // namespace rastron
