// Building small GIF files for the tests.
#include "support/gif_builder.h"

#include <algorithm>

namespace rastron::testing {
namespace {

// Packs codes least significant bit first into data sub-blocks.
class CodeWriter {
 public:
  void Put(unsigned code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<std::uint8_t> Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bits_));
    std::vector<std::uint8_t> blocks;
    for (std::size_t at = 0; at < bytes_.size(); at += 255) {
      std::size_t n = std::min<std::size_t>(255, bytes_.size() - at);
      blocks.push_back(static_cast<std::uint8_t>(n));
      blocks.insert(blocks.end(), bytes_.begin() + static_cast<long>(at), bytes_.begin() + static_cast<long>(at + n));
    }
    blocks.push_back(0);
    return blocks;
  }

 private:
  std::uint64_t bits_ = 0;
  int count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> BuildGif(const GifPicture& picture) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
  PutWord(out, picture.width);
  PutWord(out, picture.height);
  out.push_back(static_cast<std::uint8_t>(0x80 | ((picture.bits_per_pixel - 1) << 4) | (picture.bits_per_pixel - 1)));
  out.push_back(picture.background);
  out.push_back(0);
  std::vector<std::uint8_t> table = picture.colours;
  table.resize(static_cast<std::size_t>(3 << picture.bits_per_pixel), 0);
  out.insert(out.end(), table.begin(), table.end());
  out.push_back(0x2C);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, picture.width);
  PutWord(out, picture.height);
  out.push_back(picture.interlaced ? 0x40 : 0x00);

  int min_code_size = std::max(2, picture.bits_per_pixel);
  unsigned clear = 1u << min_code_size;
  int width = min_code_size + 1;
  out.push_back(static_cast<std::uint8_t>(min_code_size));
  CodeWriter codes;
  // After a Clear the table grows by one entry per code after the first;
  // a Clear every clear - 2 codes keeps it below the next width.
  unsigned run = 0;
  for (std::uint8_t pixel : picture.pixels) {
    if (run % (clear - 2) == 0) codes.Put(clear, width);
    codes.Put(pixel, width);
    ++run;
  }
  codes.Put(clear + 1, width);
  std::vector<std::uint8_t> raster = codes.Finish();
  out.insert(out.end(), raster.begin(), raster.end());
  out.push_back(0x3B);
  return out;
}

}  // namespace rastron::testing
