// The window's key presses and typed text as the PC's key codes.
#pragma once

#include <SDL.h>

#include "platform/machine.h"

namespace rastron::pc {

// Puts the codes of a key press without a character of its own (Enter,
// Escape, the cursor block, function keys, Alt or Ctrl with a letter) into
// buffer; true when the press gave any.
bool PushKeyPress(const SDL_Keysym& key, KeyboardBuffer& buffer);
// Puts the code page 437 codes of text typed through the keyboard layout into
// buffer; characters the code page lacks are dropped.
void PushTypedText(const char* utf8, KeyboardBuffer& buffer);

}  // namespace rastron::pc
