// The data sub-blocks of a GIF raster, gathered into one run of bytes.
#pragma once

#include <cstdint>
#include <span>

namespace rastron {

// How the gathering of sub-blocks has ended, if it has.
enum class RasterEnd { Open, Terminated, Truncated };

// Starts gathering at the sub-block whose length byte has just been read.
void BeginRasterInput(int first_block_length);
// Keeps the bytes from unread on and gathers further sub-blocks after them;
// returns every byte not yet used, whole sub-blocks only.
std::span<const std::uint8_t> GatherRasterBytes(const std::uint8_t* unread);
// The bytes not yet used, as the last gathering left them.
std::span<const std::uint8_t> GatheredRasterBytes();
// Open while more sub-blocks may follow; Terminated after the block of length
// 0; Truncated when the file ended inside a sub-block (whose bytes there are
// were gathered) or before a length byte.
RasterEnd RasterInputEnd();

// Reads past the sub-blocks the decoder has left, up to the block of length
// 0, so that the file stands at the block after the raster; false when the
// file ends first.
bool FinishRasterInput();

void ResetRasterInput();

}  // namespace rastron
