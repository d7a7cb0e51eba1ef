// Putting the terminal back as it was, on every way the program ends: the
// saved modes, the bytes that undo the screen set-up, and the signal handlers.
#pragma once

#include <string_view>

namespace rastron::pc {

// Remembers the terminal modes of input, to be put back at the end, and
// output, where the restore sequence is written.
void SaveTerminalModes(int input, int output);
// The bytes that undo what the front-end did to the screen (leave the
// alternate screen, show the cursor, plain colours...), written at the end.
void SetRestoreSequence(std::string_view bytes);
// Handlers for the signals that end the program (interrupt, termination,
// hang-up, quit and the crash signals): each restores the terminal and
// raises its signal again. SIGCONT only raises a flag.
void InstallSignalHandlers();
void RemoveSignalHandlers();
// Writes the restore sequence and puts the saved modes back; safe inside a
// signal handler.
void RestoreTerminal();
// Writes all of bytes to fd, however many writes it takes; gives up on a
// terminal that is gone. Safe inside a signal handler.
void WriteAll(int fd, std::string_view bytes);
// True once after the program was continued from a stop.
bool TakeContinued();

}  // namespace rastron::pc
