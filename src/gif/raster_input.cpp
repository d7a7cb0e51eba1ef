// The data sub-blocks of a GIF raster, gathered into one run of bytes.
//
// The file is read ahead in large pieces with a read that tolerates the end of
// the file; a sub-block counts only once all of its bytes are there, so a file
// that ends early shows up exactly where the decoder would first need the
// missing block.
#include "gif/raster_input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc.h"
#include "shell/state.h"

namespace rastron {
namespace {

// Longest data sub-block: its length is one byte.
constexpr std::size_t kLongestBlock = 255;
// Room for the joined sub-blocks.
constexpr std::size_t kGatherSize = 32768;

// File bytes read ahead, from FileAt to FileEnd not yet looked at.
std::array<std::uint8_t, 16384> FileBytes{};
std::size_t FileAt = 0;
std::size_t FileEnd = 0;
// The file has given its last byte.
bool FileEnded = false;

// The data of whole sub-blocks, from DataAt to DataEnd not yet used.
std::array<std::uint8_t, kGatherSize> DataBytes{};
std::size_t DataAt = 0;
std::size_t DataEnd = 0;
// Length of the sub-block to gather next; 0 when its length byte comes next.
std::size_t PendingBlock = 0;
// How gathering has ended, if it has.
RasterEnd GatherEnd = RasterEnd::Open;

// Makes at least one unread file byte available; false at the end of the file.
bool FillFileBytes() {
  if (FileAt < FileEnd) return true;
  if (FileEnded) return false;
  FileAt = 0;
  FileEnd = pc::ReadUpTo(GifFile, FileBytes);
  FileEnded = FileEnd == 0;
  return !FileEnded;
}

// Reads the next length byte; the end of the file there truncates the raster.
void ReadBlockLength() {
  if (!FillFileBytes()) {
    GatherEnd = RasterEnd::Truncated;
    return;
  }
  PendingBlock = FileBytes[FileAt++];
  if (PendingBlock == 0) GatherEnd = RasterEnd::Terminated;
}

// Copies the pending sub-block after the gathered data; it counts only whole.
void GatherPendingBlock() {
  std::size_t copied = 0;
  while (copied < PendingBlock) {
    if (!FillFileBytes()) {
      GatherEnd = RasterEnd::Truncated;
      return;
    }
    std::size_t count = std::min(PendingBlock - copied, FileEnd - FileAt);
    std::memcpy(DataBytes.data() + DataEnd + copied, FileBytes.data() + FileAt, count);
    FileAt += count;
    copied += count;
  }
  DataEnd += PendingBlock;
  PendingBlock = 0;
}

}  // namespace

void BeginRasterInput(int first_block_length) {
  FileAt = FileEnd = 0;
  FileEnded = false;
  DataAt = DataEnd = 0;
  PendingBlock = static_cast<std::size_t>(first_block_length);
  GatherEnd = PendingBlock == 0 ? RasterEnd::Terminated : RasterEnd::Open;
}

std::span<const std::uint8_t> GatherRasterBytes(const std::uint8_t* unread) {
  DataAt = static_cast<std::size_t>(unread - DataBytes.data());
  std::size_t left = DataEnd - DataAt;
  std::memmove(DataBytes.data(), DataBytes.data() + DataAt, left);
  DataAt = 0;
  DataEnd = left;
  while (GatherEnd == RasterEnd::Open && DataEnd + kLongestBlock <= DataBytes.size()) {
    if (PendingBlock == 0) ReadBlockLength();
    if (GatherEnd == RasterEnd::Open) GatherPendingBlock();
  }
  return GatheredRasterBytes();
}

std::span<const std::uint8_t> GatheredRasterBytes() {
  return std::span<const std::uint8_t>(DataBytes).subspan(DataAt, DataEnd - DataAt);
}

RasterEnd RasterInputEnd() { return GatherEnd; }

void ResetRasterInput() {
  BeginRasterInput(0);
  FileBytes.fill(0);
  DataBytes.fill(0);
}

}  // namespace rastron
