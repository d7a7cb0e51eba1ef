// Running the GIF reader and decoder on a file as the program does between
// the information screen and the picture loop, and reading back what is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/decode_image.h"
#include "gif/gif_reader.h"
#include "gif/lzw_decoder.h"
#include "platform/machine.h"
#include "state/state.h"

namespace rastron::testing {

// The file every decoding body reads.
inline constexpr const char* kPictureFile = "PICTURE.GIF";
// Exit code of a decoding body whose image the reader refused.
inline constexpr int kRefused = 77;

// Opens kPictureFile, reads it and decodes its picture onto the display.
inline int ReadAndDecode() {
  pc::RegisterEgaVgaDriver();
  FileName = kPictureFile;
  if (!OpenGifFile()) return 1;
  if (!ReadGifHeader()) return 2;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return kRefused;
  DecodeImage();
  pc::Close(GifFile);
  return 0;
}

// The whole raster ReadAndDecodeIntoRaster fills.
inline std::vector<std::uint8_t> WholeRaster;

// Opens kPictureFile, reads it and decodes its picture into WholeRaster,
// filled with 0xEE beforehand.
inline int ReadAndDecodeIntoRaster() {
  FileName = kPictureFile;
  if (!OpenGifFile()) return 1;
  if (!ReadGifHeader()) return 2;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return kRefused;
  WholeRaster.assign(static_cast<std::size_t>(ImageWidth) * static_cast<std::size_t>(ImageHeight), 0xEE);
  BeginRaster();
  StartPixelCursor();
  SetRasterSink(WholeRaster);
  DecodeRaster();
  pc::Close(GifFile);
  return 0;
}

// The colour indices shown at the picture's place: the framebuffer in the
// 256-colour mode, else the 16-colour screen's low 4 bits, within width by
// height and the screen.
struct ShownArea {
  int width = 0;
  int height = 0;
  bool four_bits = false;
  std::vector<std::uint8_t> pixels;
};

inline ShownArea ShownPixels(int width, int height) {
  const pc::Display& display = pc::CurrentDisplay();
  ShownArea area;
  area.four_bits = display.mode == pc::VideoMode::Ega16;
  int columns = area.four_bits ? pc::kEgaWidth : pc::kMcgaWidth;
  int rows = area.four_bits ? display.ega_height : pc::kMcgaHeight;
  area.width = std::min(width, columns);
  area.height = std::min(height, rows);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      auto at = static_cast<std::size_t>(y * columns + x);
      area.pixels.push_back(area.four_bits ? display.ega_pixels[at] : display.video_memory[at]);
    }
  }
  return area;
}

}  // namespace rastron::testing
