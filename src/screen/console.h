// The program's own console operations: a line of text in a double-line
// frame, a tone of a given length, and the upper-casing keys are compared in.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace rastron {

// Draws text framed with its top-left corner at (column, row), in the colours
// given, which stay in force; the cursor ends after the bottom-right corner.
void ShowMessageBox(std::uint8_t column, std::uint8_t row, std::uint8_t text_colour, std::uint8_t background,
                    std::string_view text);

// Shows start, a file's name and end framed in the middle of the screen,
// white on red: what went wrong with that file. A name too long for the box
// keeps its end, after "...".
void ShowFileMessage(std::string_view start, std::string_view name, std::string_view end);

// How long a message that asks for no key stays on the screen.
constexpr int kMessageMs = 2000;

// The PC's text colours by number; backgrounds take 0 to 7.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kBlue = 1;
constexpr std::uint8_t kRed = 4;
constexpr std::uint8_t kMagenta = 5;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightRed = 12;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kWhite = 15;

// Sounds the speaker at hertz for milliseconds, then silences it.
inline void SoundFor(int hertz, int milliseconds) {
  pc::ToneOn(hertz);
  pc::Wait(milliseconds);
  pc::ToneOff();
}

// Keys are compared after upper-casing, which turns only a to z into A to Z.
constexpr std::uint8_t UpCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace rastron
