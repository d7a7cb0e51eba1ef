// The terminal front-end is a module of its own, linked with ncursesw and
// libchafa, that the program loads only for a terminal run: what the
// program lends it and how it is found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/render.h"

namespace rastron::pc {

// What the program lends the module: its renderer, the text rows of its
// display, the text colours, and the speaker that loads SDL at the first
// tone.
struct TerminalModuleHost {
  void (*render)(const Display& display, Image& image, bool cursor_on) = nullptr;
  std::string (*text_row_utf8)(const Display& display, int row) = nullptr;
  std::uint32_t (*text_colour_rgb)(int colour) = nullptr;
  void (*set_speaker)(int hertz) = nullptr;
  void (*close_speaker)() = nullptr;
};

// The module's one exported function: the maker of its front-end.
using TerminalModuleEntry = std::unique_ptr<Frontend> (*(*)(const TerminalModuleHost* host))();
inline constexpr const char* kTerminalModuleEntryName = "RastronTerminalModule";

// The terminal front-end inside the module (the terminal's tests link it in).
std::unique_ptr<Frontend> MakeCursesTerminalFrontend();

}  // namespace rastron::pc
