// LZW decoding of a GIF raster into colour indices.
#pragma once

#include <cstdint>

namespace rastron {

// The LZW minimum code size, the first byte of the image data; the reader
// takes it with the image descriptor so that a bad one is refused early.
extern std::uint8_t MinCodeSize;

// The smallest and largest minimum code size that can be decoded.
constexpr int kSmallestMinCodeSize = 2;
constexpr int kLargestMinCodeSize = 11;

// Reads the length of the first data sub-block and readies the decoder.
void BeginRaster();
// Decodes the raster to its End code, its last sub-block or the end of the
// file (FileEndedEarly then set), handing every colour index to the pixel
// output in stream order.
void DecodeRaster();

// Puts every state item of the decoder back to its start value (tests).
void ResetLzwState();

}  // namespace rastron
