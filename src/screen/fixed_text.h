// Text of a fixed capacity held in place, without the heap: its characters
// and its length.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace rastron {

template <std::size_t Capacity>
struct FixedText {
  std::array<char, Capacity> chars{};
  std::size_t length = 0;

  std::string_view View() const { return {chars.data(), length}; }
  // Keeps the first Capacity characters of text; the rest is dropped.
  void Assign(std::string_view text) {
    length = std::min(text.size(), Capacity);
    std::copy_n(text.begin(), length, chars.begin());
  }
  // Adds one character when there is room; false when there is none.
  bool Append(char c) {
    if (length == Capacity) return false;
    chars[length++] = c;
    return true;
  }
  void Clear() { length = 0; }
};

}  // namespace rastron
