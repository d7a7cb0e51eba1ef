// A picture on the screen as the program leaves it after decoding, built
// through the program's own steps: the blocks set aside as memory allows, the
// colour table with its marker colours, the mode, the pixels, the palette
// load, the screen copy and the doubled picture.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "gif/gif_reader.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/display.h"
#include "shell/main_loop.h"
#include "state/state.h"
#include "zoom/quick_zoom.h"

namespace rastron {

// Colours print as (red, green, blue) in failure messages.
inline void PrintTo(const RgbTriple& c, std::ostream* os) {
  *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

}  // namespace rastron

namespace rastron::testing {

// A colour of every entry that differs from its neighbours in each component.
inline PaletteTable DistinctColours() {
  PaletteTable table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>((i * 7 + 5) % 64),
                                          static_cast<std::uint8_t>((i * 13 + 20) % 64),
                                          static_cast<std::uint8_t>((i * 29 + 40) % 64)};
  }
  return table;
}

// What a test picture is.
struct ScreenPicture {
  std::int16_t colour_count = 16;
  // The picture's own colours; from colour_count on, the marker colours and
  // black replace them when there is room, as the colour table's reading does.
  PaletteTable colours = DistinctColours();
  // Shown in the 256-colour mode; else in the 16-colour mode 1, without pixels.
  bool mcga_mode = true;
  // The colour index of the pixel at (x, y).
  std::function<std::uint8_t(int x, int y)> pixel = [](int, int) { return std::uint8_t{0}; };
};

// The picture decoded onto the screen: the colour table read, the mode set,
// the palette loaded, the pixels placed.
inline void DrawScreenPicture(const ScreenPicture& picture) {
  ColorCount = picture.colour_count;
  Palette = picture.colours;
  AppendMarkerColours();
  McgaMode = picture.mcga_mode;
  EightColors = false;
  if (!McgaMode) {
    pc::SetGraphMode(1);
    LoadPalette();
    return;
  }
  SetVideoMode(pc::kMcgaVideoMode);
  LoadPalette();
  for (int y = 0; y < pc::kMcgaHeight; ++y) {
    for (int x = 0; x < pc::kMcgaWidth; ++x)
      PutScreenPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), picture.pixel(x, y));
  }
}

// Puts picture on the screen the way the program's course does: the blocks
// set aside at start, the decode, then in the 256-colour mode the screen copy
// and the doubled picture.
inline void ShowScreenPicture(const ScreenPicture& picture) {
  SetAsideBlocks();
  DrawScreenPicture(picture);
  if (!McgaMode) return;
  if (HaveScreenSave) SaveScreen();
  if (QuickZoom) BuildZoomBuffer();
}

// The colour that the display shows for entry i: the colour register in the
// 256-colour mode.
inline RgbTriple LoadedColour(int i) {
  const auto& registers = pc::CurrentDisplay().colour_registers;
  auto at = static_cast<std::size_t>(i * 3);
  return {registers[at], registers[at + 1], registers[at + 2]};
}

// The colour index on the screen at (x, y) of the 256-colour mode.
inline std::uint8_t ScreenPixel(int x, int y) {
  return pc::CurrentDisplay().video_memory[static_cast<std::size_t>(y * pc::kMcgaWidth + x)];
}

}  // namespace rastron::testing
