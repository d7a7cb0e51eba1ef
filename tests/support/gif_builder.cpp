// Building small GIF files for the tests.
#include "support/gif_builder.h"

#include <algorithm>

namespace rastron::testing {
namespace {

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The codes packed least significant bit first into data sub-blocks of
// block_size bytes, ended by the empty block.
void PutRaster(std::vector<std::uint8_t>& out, const std::vector<Code>& codes, int block_size) {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
  int count = 0;
  for (const Code& c : codes) {
    bits |= static_cast<std::uint64_t>(c.value) << count;
    count += c.width;
    for (; count >= 8; count -= 8, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  if (count > 0) bytes.push_back(static_cast<std::uint8_t>(bits));
  const auto block = static_cast<std::size_t>(block_size);
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    std::size_t n = std::min(bytes.size() - at, block);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> BuildGifFile(const GifParts& parts) {
  // Extensions came with the 89a version of the format.
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', parts.extensions.empty() ? std::uint8_t('7') : std::uint8_t('9'),
                                   'a'};
  PutWord(out, parts.width);
  PutWord(out, parts.height);
  out.push_back(static_cast<std::uint8_t>(0x80 | ((parts.table_bits - 1) << 4) | (parts.table_bits - 1)));
  out.push_back(parts.background);
  out.push_back(0);
  std::vector<std::uint8_t> table = parts.colours;
  table.resize(static_cast<std::size_t>(3 << parts.table_bits), 0);
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), parts.extensions.begin(), parts.extensions.end());
  out.push_back(0x2C);
  PutWord(out, parts.left);
  PutWord(out, 0);
  PutWord(out, parts.width);
  PutWord(out, parts.height);
  out.push_back(parts.interlaced ? 0x40 : 0x00);
  out.push_back(static_cast<std::uint8_t>(parts.min_code_size));
  PutRaster(out, parts.codes, parts.block_size);
  out.push_back(0x3B);
  return out;
}

std::vector<std::uint8_t> BuildGif(const GifPicture& picture) {
  GifParts parts;
  parts.width = picture.width;
  parts.height = picture.height;
  parts.table_bits = picture.bits_per_pixel;
  parts.colours = picture.colours;
  parts.background = picture.background;
  parts.interlaced = picture.interlaced;
  parts.min_code_size = std::max(2, picture.bits_per_pixel);
  const unsigned clear = 1u << parts.min_code_size;
  const int width = parts.min_code_size + 1;
  // After a Clear the table grows by one entry per code after the first;
  // a Clear every clear - 2 codes keeps it below the next width.
  unsigned run = 0;
  for (std::uint8_t pixel : picture.pixels) {
    if (run % (clear - 2) == 0) parts.codes.push_back({clear, width});
    parts.codes.push_back({pixel, width});
    ++run;
  }
  parts.codes.push_back({clear + 1, width});
  return BuildGifFile(parts);
}

}  // namespace rastron::testing
