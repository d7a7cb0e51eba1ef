// GIF files built from a chosen LZW code stream, for the decoder's edge cases.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/gif_builder.h"

namespace rastron::testing {

// A plain picture of width by height from these codes, with a 256-entry
// global table (entry i = i, i, i).
inline GifParts CodedPicture(int width, int height, int min_code_size, std::vector<Code> codes, int block_size = 255) {
  GifParts g;
  g.width = width;
  g.height = height;
  g.table_bits = 8;
  for (int i = 0; i < 256; ++i) g.colours.insert(g.colours.end(), 3, static_cast<std::uint8_t>(i));
  g.min_code_size = min_code_size;
  g.codes = std::move(codes);
  g.block_size = block_size;
  return g;
}

// The file's image, whose descriptor begins at descriptor, given a local
// colour table of 2 to the power bits entries: red, green, blue from colours,
// the entries left out black.
inline std::vector<std::uint8_t> WithLocalTable(std::vector<std::uint8_t> bytes, std::size_t descriptor, int bits,
                                                std::vector<std::uint8_t> colours) {
  colours.resize(static_cast<std::size_t>(3 << bits), 0);
  bytes[descriptor + 9] = static_cast<std::uint8_t>(bytes[descriptor + 9] | 0x80 | (bits - 1));
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(descriptor + 10), colours.begin(), colours.end());
  return bytes;
}

}  // namespace rastron::testing
