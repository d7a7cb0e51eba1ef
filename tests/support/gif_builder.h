// Small GIF files built in the tests, byte by byte: from chosen parts and LZW
// codes, or from a picture's pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace rastron::testing {

// An LZW code and the number of bits it takes in the raster.
struct Code {
  unsigned value;
  int width;
};

// Everything a test file holds, in the order the file holds it.
struct GifParts {
  int width = 1;
  int height = 1;
  int table_bits = 1;                 // a global colour table of 2 to the power bits entries
  std::vector<std::uint8_t> colours;  // red, green, blue, 0 to 255; entries left out are black
  std::uint8_t background = 0;
  std::vector<std::uint8_t> extensions;  // bytes between the colour table and the image
  int left = 0;
  bool interlaced = false;
  int min_code_size = 2;
  std::vector<Code> codes;  // packed least significant bit first
  int block_size = 255;     // data sub-blocks of this many bytes
};

// The header, global colour table, extensions, descriptor, raster and trailer.
std::vector<std::uint8_t> BuildGifFile(const GifParts& parts);

struct GifPicture {
  int width = 1;
  int height = 1;
  int bits_per_pixel = 1;             // colour table of 2 to the power bits entries
  std::vector<std::uint8_t> colours;  // red, green, blue, 0 to 255
  std::vector<std::uint8_t> pixels;   // width * height indices, row by row
  bool interlaced = false;
  std::uint8_t background = 0;
};

// The picture with an LZW raster that encodes every pixel as its own code (a
// Clear code keeps the code width fixed), followed by the End code.
std::vector<std::uint8_t> BuildGif(const GifPicture& picture);

}  // namespace rastron::testing
