// Small GIF files built in the tests, byte by byte.
#pragma once

#include <cstdint>
#include <vector>

namespace rastron::testing {

struct GifPicture {
  int width = 1;
  int height = 1;
  int bits_per_pixel = 1;  // colour table of 2 to the power bits entries
  std::vector<std::uint8_t> colours;  // red, green, blue, 0 to 255
  std::vector<std::uint8_t> pixels;   // width * height indices, row by row
  bool interlaced = false;
  std::uint8_t background = 0;
};

// The header, global colour table, descriptor and an LZW raster that encodes
// every pixel as its own code (a Clear code keeps the code width fixed),
// followed by the End code and the trailer.
std::vector<std::uint8_t> BuildGif(const GifPicture& picture);

}  // namespace rastron::testing
