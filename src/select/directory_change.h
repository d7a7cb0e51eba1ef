// The change of directory asked for at the file selection screen.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/pc.h"
#include "screen/fixed_text.h"

namespace rastron {

// Longest path of a current directory that this system reports.
constexpr std::size_t kMaxPathLength = 4096;

// The prompt of the typed directory, at the start of row 1.
constexpr std::string_view kDirectoryPrompt = "Enter New Directory ==>";
// The typed directory takes the rest of the prompt's row.
constexpr std::size_t kTypedDirectoryLength = pc::kTextColumns - kDirectoryPrompt.size();

// The whole path of the directory that was current before the last change,
// to go back to when the change fails.
extern FixedText<kMaxPathLength> SavedDir;

// Asks for a directory and makes it current; when that fails, sounds a low
// tone and goes back to the directory that was current.
void EnterNewDirectory();

void ResetDirectoryChangeState();

}  // namespace rastron
