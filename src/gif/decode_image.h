// Setting up the picture's graphics mode and placing its decoded pixels.
#pragma once

#include <cstddef>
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
// The pixel cursor to the top-left corner of a width by height image.
void StartCursorOver(int width, int height, bool interlaced);
// Writes colours at the pixel cursor in stream order and moves the cursor on:
// the design's PlacePixel, taking a row piece at a time rather than a pixel.
void PlacePixels(std::span<const std::uint8_t> colours);
// How many pixels from the cursor on no screen row shows: the rest of the
// current pass once the cursor is below the screen (0 for a reduced
// picture). Their colours need not be written out at all.
std::size_t UnseenPixelsAhead();
// Moves the pixel cursor on as PlacePixels would for count pixels, drawing
// nothing.
void SkipPixels(std::size_t count);

// Sends the decoded colours to raster instead of the screen: every pixel of
// the image at its place, row by row, ImageWidth to a row, interlaced rows
// where they belong; a few colours past the last one decoded may be written
// over. An empty raster sends them to the screen again.
void SetRasterSink(std::span<std::uint8_t> raster);
// Where the colours from the pixel cursor on lie one after another in stream
// order, in the raster sink or on the 16-colour screen (an image that is not
// interlaced, its rows not yet begun again from the top, and on the screen
// as wide as its rows): the rest of them there; empty otherwise. Colours may
// be decoded straight into it, and are then handed to PlacePixels where they
// lie.
std::span<std::uint8_t> PixelsInPlace();

void ResetDecodeState();

}  // namespace rastron
