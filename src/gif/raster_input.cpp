// The data sub-blocks of a GIF raster, gathered into one run of bytes.
//
// Each sub-block is read together with the length byte that follows it, so
// the file is read exactly as far as the raster goes. Where the file ends
// inside a sub-block, the bytes it has are the raster's last.
#include "gif/raster_input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc.h"
#include "state/state.h"

namespace rastron {
namespace {

// Longest data sub-block: its length is one byte.
constexpr std::size_t kLongestBlock = 255;
// Room for the joined sub-blocks.
constexpr std::size_t kGatherSize = 32768;

// The data of whole sub-blocks, from DataAt to DataEnd not yet used.
std::array<std::uint8_t, kGatherSize> DataBytes{};
// Whether DataBytes may hold anything but zeros: only gathering writes it.
bool DataUsed = false;
std::size_t DataAt = 0;
std::size_t DataEnd = 0;
// Length of the sub-block to gather next.
std::size_t PendingBlock = 0;
// How gathering has ended, if it has.
RasterEnd GatherEnd = RasterEnd::Open;

// Reads the pending sub-block after the gathered data, and the length byte
// of the next one; the end of the file before either truncates the raster.
void GatherPendingBlock() {
  std::uint8_t* block = DataBytes.data() + DataEnd;
  std::size_t got = pc::ReadUpTo(GifFile, std::span(block, PendingBlock + 1));
  DataEnd += std::min(got, PendingBlock);
  if (got <= PendingBlock) {
    GatherEnd = RasterEnd::Truncated;
    return;
  }
  PendingBlock = block[PendingBlock];
  if (PendingBlock == 0) GatherEnd = RasterEnd::Terminated;
}

}  // namespace

void BeginRasterInput(int first_block_length) {
  DataAt = DataEnd = 0;
  PendingBlock = static_cast<std::size_t>(first_block_length);
  GatherEnd = PendingBlock == 0 ? RasterEnd::Terminated : RasterEnd::Open;
}

std::span<const std::uint8_t> GatherRasterBytes(const std::uint8_t* unread) {
  DataUsed = true;
  DataAt = static_cast<std::size_t>(unread - DataBytes.data());
  std::size_t left = DataEnd - DataAt;
  std::memmove(DataBytes.data(), DataBytes.data() + DataAt, left);
  DataAt = 0;
  DataEnd = left;
  while (GatherEnd == RasterEnd::Open && DataEnd + kLongestBlock + 1 <= DataBytes.size()) GatherPendingBlock();
  return GatheredRasterBytes();
}

std::span<const std::uint8_t> GatheredRasterBytes() {
  return std::span<const std::uint8_t>(DataBytes).subspan(DataAt, DataEnd - DataAt);
}

RasterEnd RasterInputEnd() { return GatherEnd; }

bool FinishRasterInput() {
  while (GatherEnd == RasterEnd::Open) {
    DataAt = DataEnd = 0;
    GatherPendingBlock();
  }
  DataAt = DataEnd = 0;
  return GatherEnd == RasterEnd::Terminated;
}

void ResetRasterInput() {
  BeginRasterInput(0);
  // Untouched, as at a run's start, the bytes are still zero.
  if (DataUsed) DataBytes.fill(0);
  DataUsed = false;
}

}  // namespace rastron
