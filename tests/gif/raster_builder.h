// GIF files built from a chosen LZW code stream, for the decoder's edge cases.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace rastron::testing {

struct Code {
  unsigned value;
  int width;
};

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

// Header with a 256-entry global table (entry i = i, i, i), the extensions,
// the descriptor and the codes packed least significant bit first.
inline std::vector<std::uint8_t> BuildRasterGif(const RasterGif& g) {
  auto word = [](std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  word(out, g.width);
  word(out, g.height);
  out.insert(out.end(), {0x87, 0, 0});
  for (int i = 0; i < 256; ++i) out.insert(out.end(), 3, static_cast<std::uint8_t>(i));
  out.insert(out.end(), g.extensions.begin(), g.extensions.end());
  out.push_back(0x2C);
  word(out, g.left);
  word(out, 0);
  word(out, g.width);
  word(out, g.height);
  out.push_back(g.interlaced ? 0x40 : 0);
  out.push_back(static_cast<std::uint8_t>(g.min_code_size));
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
  int count = 0;
  for (const Code& c : g.codes) {
    bits |= static_cast<std::uint64_t>(c.value) << count;
    count += c.width;
    for (; count >= 8; count -= 8, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  if (count > 0) bytes.push_back(static_cast<std::uint8_t>(bits));
  for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(g.block_size)) {
    std::size_t n = std::min(bytes.size() - at, static_cast<std::size_t>(g.block_size));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace rastron::testing
