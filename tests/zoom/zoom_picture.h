// Test pictures for the zoom: put on the 256-colour screen with the screen
// copy and the zoom blocks set aside as memory allows, as after a decode.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/pc.h"
#include "screen/display.h"
#include "shell/state.h"
#include "zoom/quick_zoom.h"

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

// The coding of the picture that ShowZoomPicture draws (bodies run without captures).
inline Coding PictureCoding = Coding::Scene;

// Sets the blocks aside as start-up does: the screen copy above 64000 free
// bytes, the two zoom blocks above 256000 bytes still free after it.
inline void SetAsideBlocks() {
  HaveScreenSave = pc::MaxAvail() > 64000;
  if (HaveScreenSave) ScreenSave = pc::GetMem(kScreenBlockSize);
  QuickZoom = pc::MaxAvail() > 256000;
  if (QuickZoom) {
    ZoomBuffer = pc::GetMem(kScreenBlockSize);
    ZoomBuffer2 = pc::GetMem(kScreenBlockSize);
  }
  HaveZoomBuffers = QuickZoom;
}

// The 256-colour screen with the row table filled, showing the picture.
inline void DrawZoomPicture() {
  SetVideoMode(pc::kMcgaVideoMode);
  McgaMode = true;
  for (int y = 0; y < pc::kMcgaHeight; ++y)
    ScreenRowOffset[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(y * 320);
  ScreenRowsReady = true;
  auto video = pc::VideoMemory();
  for (int y = 0; y < pc::kMcgaHeight; ++y) {
    for (int x = 0; x < pc::kMcgaWidth; ++x)
      video[static_cast<std::size_t>(y * 320 + x)] = PicturePixel(PictureCoding, x, y);
  }
}

// What the main loop does after a 256-colour picture: the screen copy, then
// the doubled picture.
inline void ShowZoomPicture() {
  SetAsideBlocks();
  DrawZoomPicture();
  if (HaveScreenSave) std::copy_n(pc::VideoMemory().begin(), kScreenBlockSize, ScreenSave.begin());
  if (QuickZoom) BuildZoomBuffer();
}

inline std::span<const std::uint8_t, pc::kVideoMemorySize> Framebuffer() { return pc::CurrentDisplay().video_memory; }

}  // namespace rastron::testing
