// The program's course: start-up, the loop once per picture and the picture loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace rastron {

// The program: runs until Escape on the file list; returns the exit code.
int RastronMain();

// Sets aside what free memory allows, once at start: the screen copy above
// 64000 free bytes, then the two zoom blocks above 256000 bytes still free.
void SetAsideBlocks();
// Has the program's first round open the file name of the current directory
// at once, as if it had been chosen from the file list (the command line).
void OpenAtStart(std::string_view name);

// The program's start: the graphics driver registered, the blocks set aside.
void StartUp();
// The picture loop's keys of every display mode, and those of the 256-colour mode.
void DispatchCommonKey(std::uint8_t key);
void DispatchMcgaKey(std::uint8_t key);
// The D key: set-up dialog, reduction, pen matching, writing, picture back.
void RunPlotSequence();

// Tells, for a while, in the text mode, that the picture file ends early.
void ShowEndsEarly();
// Reads keys and dispatches them until Escape.
void RunPictureLoop();

// Puts the state of every subsystem back to its start value.
void ResetProgramState();

}  // namespace rastron
