// The palette editor over the top rows of the 256-colour picture.
#pragma once

#include <cstdint>

namespace rastron {

// Runs the editor until "E"; returns with the picture's top rows put back and
// the edited palette in force. Refused with a beep when there is no screen copy.
void EditPalette();

// Rows 2 to 11: the swatches of the page that shows entry.
void DrawSwatches(std::int16_t entry);
// Rows 0 and 1 over the page of entry: red above entry, colour 0 elsewhere.
void DrawSelectionMark(std::int16_t entry);
// Rows 12 to 18 of columns 0 to 9: a mark per component, lit when it is on.
void DrawComponentMarks(bool red_on, bool green_on, bool blue_on);
// Puts back entry's colour from FilePalette (every colour when entry is
// ColorCount) and loads the palette.
void RestoreEntry(std::int16_t entry);

}  // namespace rastron
