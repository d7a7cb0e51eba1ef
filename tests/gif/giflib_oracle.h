// giflib as the judge of what a GIF file's first image holds.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rastron::testing {

// giflib's first image: its size, and its indices row by row.
struct OraclePicture {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;
};

inline OraclePicture DecodeWithGiflib(const std::filesystem::path& path) {
  OraclePicture picture;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return picture;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    picture.width = image.ImageDesc.Width;
    picture.height = image.ImageDesc.Height;
    picture.interlaced = image.ImageDesc.Interlace;
    picture.pixels.assign(image.RasterBits, image.RasterBits + picture.width * picture.height);
  }
  DGifCloseFile(gif, &error);
  return picture;
}

}  // namespace rastron::testing
