// Opening a GIF file and reading its header, colour table and image descriptor.
#pragma once

#include <string_view>

namespace rastron {

// What reading the image descriptor found.
enum class ImageVerdict {
  Readable,     // an image to decode; GifFile stands at its first data sub-block
  NoPicture,    // the trailer came before any image
  BadSize,      // a width or height of 0 or of 32768 and more
  BadCodeSize,  // an LZW minimum code size outside 2 to 11
  BadBlock,     // a block that is neither an image, an extension nor the trailer
  EndedEarly,   // the file ended before the image's data (FileEndedEarly is set)
};

// Opens FileName in the current directory as GifFile; false when it cannot.
bool OpenGifFile();
// Draws rows 1 and 2 of the information screen and reads the header; false
// when the signature is not "GIF", or with FileEndedEarly set when the file
// ends inside the header.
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
// fields and McgaMode and draws rows 3 to 5 of the information screen.
ImageVerdict ReadImageDescriptor();
// The line that tells the user why an image is not shown (the file's early
// end has a message of its own).
std::string_view RefusalMessage(ImageVerdict verdict);

// Puts every state item of the GIF reader back to its start value (tests).
void ResetGifState();

}  // namespace rastron
