// The frames of an animated picture composed one over the other on the
// 256-colour screen, with the colour registers each frame needs.
#pragma once

#include <cstdint>
#include <span>

namespace rastron {

// The decoder's pixels go to the frame layer, not to the screen.
extern bool LayerPlacing;

// Readies the screen for the first frame of a canvas_width by canvas_height
// picture (reduced as the first frame is when PictureReduced): every pixel
// in the background colour, the global colours in the registers.
void BeginComposition(int canvas_width, int canvas_height);
// Readies the layer for the frame that Frame describes.
void BeginFrameLayer();
// Takes a piece of the frame's row y that starts at its column x: the pixels
// of the frame's transparent index leave the layer as it is.
void PlaceLayerPiece(std::span<const std::uint8_t> piece, int x, int y);
// Puts the layer onto the screen: the previous frame's disposal first, then
// the frame's pixels, each frame index in the colour register of that
// number, as a VGA loads a frame's colour table; pixels of earlier frames
// that stay visible keep their colours in other registers, exactly while
// the screen holds at most 256 colours, else in the nearest there is.
// Loads Palette.
void ComposeFrame();

// The next frame is drawn on the whole picture given back to the
// background, as the first frame of a round is.
void RestartComposition();

void ResetCompositionState();

}  // namespace rastron
