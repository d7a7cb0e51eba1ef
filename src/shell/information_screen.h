// The information screen of a picture, drawn from what its file's header and
// image descriptor were read into: the name rows once the header is read,
// the size rows once the image is found readable, then the key list and the
// boxes below it.
#pragma once

namespace rastron {

// Rows 1 and 2: the frame's top and the file's name in it.
void DrawNameRows();
// Rows 3 to 5: the size a reduced picture is shown at, the picture's own
// size and colours, and the frame's bottom.
void DrawSizeRows();
// Rows 6 to 23: the key list, the quick zoom's box and the prompt.
void DrawInformationScreenRest();

}  // namespace rastron
