// The file selection screen: the GIF files of the current directory to choose from.
#pragma once

#include <array>
#include <cstdint>

#include "screen/fixed_text.h"
#include "select/file_list.h"

namespace rastron {

// How many characters of the current directory's path the screen shows.
constexpr std::size_t kShownDirectoryLength = 24;
// Widest a name is shown: the fifth column, from column 67, ends at the
// screen's edge, and the other columns keep the same width.
constexpr std::size_t kShownNameWidth = 14;

// The first characters of the current directory's path, in code page 437,
// as the heading and the no-files message show them.
extern FixedText<kShownDirectoryLength> CurrentDir;

// True with FileName set to the chosen file; false when the user pressed Escape.
bool SelectFile();

// Draws the heading and every name of list, entry selected highlighted.
void ShowFileList(const FileListTable& list, std::uint8_t last_index, std::int8_t selected);

void ResetSelectState();

}  // namespace rastron
