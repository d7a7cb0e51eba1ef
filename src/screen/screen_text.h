// Names and paths of this system (UTF-8 bytes) turned into code page 437 text
// for the screen, and typed code page 437 text turned back into a path.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rastron {

// The mark that ends a name shortened to fit its place on the screen: a
// double right angle, code 0xAF.
constexpr char kShortenedMark = static_cast<char>(0xAF);
// What a character shows that code page 437 has no glyph for, and a byte
// that is not part of a valid UTF-8 character.
constexpr char kUnknownGlyph = '?';

// Writes the screen text of utf8 into cells, one code page 437 code per
// character, as far as cells reach; returns the number of cells used. Control
// characters become their code page 437 symbols; nothing written is a control
// sequence to any terminal.
std::size_t ScreenTextOf(std::string_view utf8, std::span<char> cells);

// Like ScreenTextOf, but a text longer than cells ends in kShortenedMark in
// the last cell, so that a reader sees it was shortened.
std::size_t ShortenedScreenTextOf(std::string_view utf8, std::span<char> cells);

// Writes the UTF-8 form of cp437 text into out; returns the bytes used.
// out must hold three bytes for every character.
std::size_t Utf8Of(std::string_view cp437, std::span<char> out);

}  // namespace rastron
