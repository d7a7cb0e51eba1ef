// GIF files built from a chosen LZW code stream, for the decoder's edge cases.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/gif_builder.h"

namespace rastron::testing {

struct RasterGif {
  int width = 8;
  int height = 8;
  int min_code_size = 2;
  bool interlaced = false;
  int left = 0;
  std::vector<Code> codes;
  int block_size = 255;        // data sub-blocks of this many bytes
  std::vector<std::uint8_t> extensions;  // bytes between the colour table and the image
};

// A plain picture of width by height from these codes.
inline RasterGif CodedPicture(int width, int height, int min_code_size, std::vector<Code> codes, int block_size = 255) {
  RasterGif g;
  g.width = width;
  g.height = height;
  g.min_code_size = min_code_size;
  g.codes = std::move(codes);
  g.block_size = block_size;
  return g;
}

// The file of a 256-entry global table (entry i = i, i, i), the extensions,
// the descriptor and the codes.
inline std::vector<std::uint8_t> BuildRasterGif(const RasterGif& g) {
  GifParts parts;
  parts.width = g.width;
  parts.height = g.height;
  parts.table_bits = 8;
  for (int i = 0; i < 256; ++i) parts.colours.insert(parts.colours.end(), 3, static_cast<std::uint8_t>(i));
  parts.extensions = g.extensions;
  parts.left = g.left;
  parts.interlaced = g.interlaced;
  parts.min_code_size = g.min_code_size;
  parts.codes = g.codes;
  parts.block_size = g.block_size;
  return BuildGifFile(parts);
}

}  // namespace rastron::testing
