// A line of a plot or SVG file built in place, without touching the heap.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace rastron {

// Text and numbers appended up to 255 characters; what does not fit is left out.
class FixedLine {
 public:
  FixedLine& operator<<(std::string_view text) {
    for (char c : text) {
      if (length_ < text_.size()) text_[length_++] = c;
    }
    return *this;
  }
  // In decimal, without a sign for numbers that are not negative.
  FixedLine& operator<<(int number) {
    std::array<char, 12> digits{};
    auto result = std::to_chars(digits.begin(), digits.end(), number);
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
  }
  // With three decimals: millimetres to a thousandth.
  FixedLine& operator<<(double number) {
    std::array<char, 32> digits{};
    auto result = std::to_chars(digits.begin(), digits.end(), number, std::chars_format::fixed, 3);
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
  }
  std::string_view Text() const { return {text_.data(), length_}; }

 private:
  std::array<char, 255> text_{};
  std::size_t length_ = 0;
};

}  // namespace rastron
