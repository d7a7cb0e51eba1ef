// A plain, slow LZW decoder and pixel cursor written step by step from the
// rules the program follows, to check the fast decoder's output against.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace rastron::testing {

// What decoding a raster gave.
struct LiteralResult {
  std::vector<std::uint8_t> stream;  // every colour index, in stream order
  bool truncated = false;            // the file ended before the terminating block
  long first_full_table = -1;        // stream position where the table first held entry 4095
};

// Decodes the raster that starts at data[at] (the minimum code size byte).
// The table starts as the decoder's does at program start.
inline LiteralResult DecodeLiterally(const std::vector<std::uint8_t>& data, std::size_t at) {
  LiteralResult result;
  std::array<std::uint16_t, 4096> prefix;
  std::array<std::uint16_t, 4096> suffix{};
  prefix.fill(0xFFFF);
  auto byte = [&](std::uint8_t& b) {
    if (at >= data.size()) return false;
    b = data[at++];
    return true;
  };
  std::uint8_t min_code_size = 0, block_length = 0;
  if (!byte(min_code_size) || !byte(block_length)) return result.truncated = true, result;
  unsigned clear = 1u << min_code_size, end = clear + 1;
  if (block_length == 0) return result;
  // The current sub-block: its bytes from block[1] to block[available], the
  // next one at byte_index; cut when the file ended inside it.
  std::array<std::uint8_t, 256> block{};
  unsigned byte_index = 1, available = 0;
  bool cut = false;
  auto read_block = [&]() {
    available = static_cast<unsigned>(std::min<std::size_t>(block_length, data.size() - at));
    for (unsigned i = 0; i < available; ++i) block[i + 1] = data[at++];
    cut = available < block_length;
    byte_index = 1;
  };
  read_block();
  // The next data byte across sub-blocks; false at the terminating block or
  // where the file ends.
  auto next_byte = [&](unsigned& b) {
    while (byte_index > available) {
      if (cut || !byte(block_length)) return result.truncated = true, false;
      if (block_length == 0) return false;
      read_block();
    }
    b = block[byte_index++];
    return true;
  };
  // Codes least significant bit first; a code the data end inside of is dropped.
  unsigned bits = 0, bit_count = 0, code_size = 0, max_code = 0, table_top = 0, old_code = 0, first_char = 0;
  bool end_of_data = false;
  auto read_code = [&]() -> unsigned {
    while (bit_count < code_size) {
      unsigned b = 0;
      if (!next_byte(b)) return end_of_data = true, 0;
      bits |= b << bit_count;
      bit_count += 8;
    }
    unsigned code = bits & ((1u << code_size) - 1);
    bits >>= code_size;
    bit_count -= code_size;
    return code;
  };
  auto reset = [&]() {
    for (unsigned c = 0; c <= end; ++c) prefix[c] = 0xFFFF, suffix[c] = static_cast<std::uint16_t>(c);
    table_top = end;
  };
  bool chain_broken = false;
  auto output = [&](unsigned code) {
    if (code < clear) return first_char = code, result.stream.push_back(static_cast<std::uint8_t>(code)), void();
    std::vector<std::uint16_t> stack;
    while (code != 0xFFFF) {
      if (stack.size() == 4096) return chain_broken = true, void();
      stack.push_back(suffix[code]);
      first_char = suffix[code];
      code = prefix[code];
    }
    for (auto i = stack.size(); i > 0; --i) result.stream.push_back(static_cast<std::uint8_t>(stack[i - 1]));
  };
  auto restart = [&]() {
    reset();
    code_size = min_code_size + 1;
    max_code = (1u << code_size) - 1;
  };
  restart();
  bool first = true;
  while (!end_of_data && !chain_broken) {
    unsigned code = read_code();
    if (end_of_data || code == end) break;
    if (code == clear) {
      restart();
      first = true;
      continue;
    }
    if (first) {
      output(code);
      old_code = code;
      first = false;
    } else if (code <= table_top) {
      output(code);
      if (chain_broken) break;
      // A full table takes no entry until the next Clear code.
      if (table_top < 4095) {
        ++table_top, prefix[table_top] = static_cast<std::uint16_t>(old_code),
                     suffix[table_top] = static_cast<std::uint16_t>(first_char);
      }
      old_code = code;
    } else {
      output(old_code);
      if (chain_broken) break;
      unsigned k = first_char;
      output(k);
      if (chain_broken) break;
      ++table_top, prefix[table_top] = static_cast<std::uint16_t>(old_code),
                   suffix[table_top] = static_cast<std::uint16_t>(k);
      old_code = code;
    }
    if (table_top == max_code && code_size < 12) {
      max_code = (1u << ++code_size) - 1;
    } else if (table_top == 4095 && result.first_full_table < 0) {
      result.first_full_table = static_cast<long>(result.stream.size());
    }
  }
  return result;
}

// Places a stream as the pixel cursor does, top-left, every row the image's
// width, short interlaced images without their empty passes, into a picture
// of width by height (pixels beyond it start again at the top).
inline std::vector<std::uint8_t> PlaceLiterally(const std::vector<std::uint8_t>& stream, int width, int height,
                                                bool interlaced) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height, 0);
  int x = 0, y = 0, step = interlaced ? 8 : 1, pass = 0;
  for (std::uint8_t c : stream) {
    picture[static_cast<std::size_t>(y) * width + x] = c;
    if (++x >= width) {
      x = 0;
      y += step;
      while (y >= height) {
        if (++pass > 1) step /= 2;
        y = step / 2;
      }
    }
  }
  return picture;
}

}  // namespace rastron::testing
