// Opening a GIF file and reading its header, colour table and image descriptor.
#pragma once

namespace rastron {

// Opens FileName in the current directory as GifFile; false when it cannot.
bool OpenGifFile();
// Draws rows 1 and 2 of the information screen and reads the header; false
// when the signature is not "GIF".
bool ReadGifHeader();
// Reads the colour table into Palette, appends the marker colours and copies
// the result into FilePalette.
void ReadColorTable();
// Reads the image descriptor, sets the image fields and McgaMode, and draws
// rows 3 to 5 of the information screen.
void ReadImageDescriptor();

// Puts every state item of the GIF reader back to its start value (tests).
void ResetGifState();

}  // namespace rastron
