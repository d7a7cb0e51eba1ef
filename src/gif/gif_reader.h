// Opening a GIF file and reading its header, colour table and image descriptor.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/state.h"

namespace rastron {

// What reading the image descriptor found.
enum class ImageVerdict {
  Readable,     // an image to decode; GifFile stands at its first data sub-block
  NoPicture,    // the trailer came before any image
  BadSize,      // a width or height of 0 or of 32768 and more
  BadCodeSize,  // an LZW minimum code size outside 2 to 11
  BadBlock,     // a block that is neither an image, an extension nor the trailer
  NoSuchFrame,  // the frame asked for is not in the file
  EndedEarly,   // the file ended before the image's data (FileEndedEarly is set)
};

// What a frame's graphic control extension asks of it.
enum class Disposal { None, Leave, Background, Previous };
struct FrameControl {
  // Hundredths of a second the frame stays before the next.
  int delay = 0;
  Disposal disposal = Disposal::None;
  // The index that leaves the pixel under it as it was, or -1 for none.
  int transparent = -1;
};

// One frame as its descriptor and colour table give it: its place on the
// logical screen, its size, its rows' order and the colours it is drawn in
// (its own table, else the global one, else greys), with its control.
struct FrameDescriptor {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  bool own_colours = false;
  int colour_count = 0;
  PaletteTable colours{};
  FrameControl control;
};

// The logical screen's size, from the header.
extern int LogicalWidth;
extern int LogicalHeight;
// The global colour table (or the greys of a file without one) and its size.
extern PaletteTable GlobalColours;
extern int GlobalColourCount;
// The frame last described: by ReadImageDescriptor or ReadNextFrame.
extern FrameDescriptor Frame;
// How many times the frames play after the first time, from the
// application extension; -1 when the file has none.
extern int LoopCount;

// Opens FileName in the current directory as GifFile; false when it cannot.
bool OpenGifFile();
// Reads the header into the picture's state (its colour count, background,
// logical screen and colour table's size); false when the signature is not
// "GIF", or with FileEndedEarly set when the file ends inside the header.
bool ReadGifHeader();
// Reads the global colour table (or makes the grey default when the file has
// none) into Palette, appends the marker colours and copies the result into
// FilePalette; sets FileEndedEarly when the file ends inside it.
void ReadColorTable();
// Puts the marker colours after the picture's ColorCount colours in Palette
// when there is room (red, green, blue, white after one unwritten entry, then
// black to the end), sets their indices, and copies Palette into FilePalette.
void AppendMarkerColours();
// Skips the extension blocks, reads the image descriptor, its local colour
// table and the LZW minimum code size; for a readable image sets the image
// fields and McgaMode (and, with --fit, the reduced size).
ImageVerdict ReadImageDescriptor();
// Reads the next frame's extensions, descriptor, colour table and LZW
// minimum code size into Frame, leaving the shared picture state alone;
// Readable with GifFile at its first data sub-block, NoPicture at the trailer
// or the end of the file.
ImageVerdict ReadNextFrame();
// Where the blocks of the first frame begin: after the global colour table.
std::int64_t FirstFramePosition();
// The frames of a file, and whether the file ends inside a block after the
// first frame's raster begins.
struct FrameTally {
  int frames = 0;
  bool ends_early = false;
};
// Counts the frames from the one whose raster GifFile stands at, that one
// included, reading to the trailer and coming back: a frame counts once its
// raster begins, whole or cut short by the file's end. Also takes the loop
// count from an application extension met on the way. Where the way back
// fails, FileEndedEarly is set.
FrameTally CountFrames();

// The line that tells the user why an image is not shown (the file's early
// end has a message of its own).
std::string_view RefusalMessage(ImageVerdict verdict);

// Puts every state item of the GIF reader back to its start value (tests).
void ResetGifState();

}  // namespace rastron
