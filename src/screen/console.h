// The program's own console operation: a line of text in a double-line frame.
#pragma once

#include <cstdint>
#include <string_view>

namespace rastron {

// Draws text framed with its top-left corner at (column, row), in the colours
// given, which stay in force; the cursor ends after the bottom-right corner.
void ShowMessageBox(std::uint8_t column, std::uint8_t row, std::uint8_t text_colour, std::uint8_t background,
                    std::string_view text);

}  // namespace rastron
