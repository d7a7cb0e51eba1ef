// Test pictures for the zoom: put on the 256-colour screen with the screen
// copy and the zoom blocks set aside as memory allows, as after a decode.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc.h"
#include "support/screen_picture.h"

namespace rastron::testing {

// What a test picture's pixel values tell.
enum class Coding {
  Column,  // the column, modulo 256
  Row,     // the row
  Scene,   // a pattern without repeats that lines up with nothing
};

inline std::uint8_t PicturePixel(Coding coding, int x, int y) {
  switch (coding) {
    case Coding::Column: return static_cast<std::uint8_t>(x & 0xFF);
    case Coding::Row: return static_cast<std::uint8_t>(y);
    case Coding::Scene: break;
  }
  auto mixed = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
  return static_cast<std::uint8_t>((mixed ^ (mixed >> 13)) >> 7);
}

// A picture of 256 colours whose pixels tell their place by coding.
inline ScreenPicture ZoomPicture(Coding coding) {
  ScreenPicture picture;
  picture.colour_count = 256;
  picture.pixel = [coding](int x, int y) { return PicturePixel(coding, x, y); };
  return picture;
}

// The zoom's picture after a decode in the 256-colour mode, with the screen
// copy and the doubled picture as memory allows.
inline void ShowZoomPicture(Coding coding) { ShowScreenPicture(ZoomPicture(coding)); }

inline std::span<const std::uint8_t, pc::kVideoMemorySize> Framebuffer() { return pc::CurrentDisplay().video_memory; }

}  // namespace rastron::testing
