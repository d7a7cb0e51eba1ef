// Asking the terminal what it can do: kitty graphics, sixels, 256 colours,
// the size of a character cell in pixels; keys typed meanwhile are kept apart from the
// answers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rastron::pc {

// What the terminal said of itself, and what was typed around its answers.
struct TerminalAnswer {
  bool kitty = false;
  bool sixel = false;
  int cell_width = 0;  // pixels, 0 when unknown
  int cell_height = 0;
  // The text area's size in pixels, 0 when unknown.
  int area_width = 0;
  int area_height = 0;
  // Colour 255 has a value: the terminal has 256 colours, whatever its
  // terminal type says.
  bool colours_256 = false;
  bool answered = false;  // the device attributes came back
  // The bytes that were no answer: keys typed before, among or after the
  // answers, in the order they came (the rest of a longer typing is lost).
  std::array<char, 256> typed{};
  std::size_t typed_length = 0;
  std::string_view Typed() const { return {typed.data(), typed_length}; }
};

// Reads the answers to the query out of the bytes the terminal sent, and
// keeps every other byte as typed.
TerminalAnswer ParseTerminalAnswer(std::string_view bytes);

// Sends the query on out_fd and reads the answer from in_fd (a terminal in
// its normal modes, which are put back without throwing away what was
// typed), waiting at most timeout_ms.
TerminalAnswer QueryTerminal(int in_fd, int out_fd, int timeout_ms);

}  // namespace rastron::pc
