// The file selection screen: the GIF files of the current directory to choose from.
#pragma once

namespace rastron {

// True with FileName set to the chosen file; false when the user pressed Escape.
bool SelectFile();

void ResetSelectState();

}  // namespace rastron
