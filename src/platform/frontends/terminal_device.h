// The terminal a run's screen and keys go to: where standard output is
// redirected, the terminal the user sits at all the same, as pagers and
// editors find it.
#pragma once

namespace rastron::pc {

// The descriptors of that terminal: keys are read from input, the screen is
// written to output. Both are -1 where there is no terminal.
struct TerminalDevice {
  int input = -1;
  int output = -1;
};

// Standard input and output where both are the terminal; else the terminal
// of standard input, of the process (/dev/tty) or of standard output,
// opened for reading and writing and kept open for the run. Looked for
// once; the same answer after.
const TerminalDevice& FindTerminal();

}  // namespace rastron::pc
