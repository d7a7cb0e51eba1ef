// An RGB picture read from a PNG file (a snapshot of the headless run, a
// screenshot of a terminal), and the snapshot of a picture as the program
// shows it.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rastron::testing {

// 0x00RRGGBB per pixel, row by row.
struct PixelPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline bool ReadPngPicture(const std::filesystem::path& path, PixelPicture& picture) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_BGRA;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  if (png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr) == 0) return false;
  for (std::uint32_t& p : picture.pixels) p &= 0xFFFFFF;
  return true;
}

// The picture of file (in directory) as the program shows it, from the
// snapshot that a headless run takes when the picture waits for a key.
inline bool ShownPicture(const std::filesystem::path& directory, const std::string& file, PixelPicture& picture) {
  std::filesystem::path snapshots = directory / "snapshots";
  std::filesystem::remove_all(snapshots);
  std::filesystem::create_directories(snapshots);
  std::string command = "cd '" + directory.string() +
                        "' && printf ' ' | RASTRON_FRONTEND=headless RASTRON_SNAPSHOT=" + snapshots.string() + " " +
                        RASTRON_BINARY + " " + file + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  return ReadPngPicture(snapshots / "0002.png", picture);
}

}  // namespace rastron::testing
