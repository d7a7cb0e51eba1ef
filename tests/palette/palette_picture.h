// A picture on the screen for the palette tests: a colour table with its
// marker colours as the colour-table reading leaves it, the 256-colour or a
// 16-colour mode with the palette loaded, and the screen copy taken.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>

#include "platform/machine.h"
#include "platform/pc.h"
#include "screen/display.h"
#include "shell/state.h"
#include "support/program_test.h"

namespace rastron {

// Colours print as (red, green, blue) in failure messages.
inline void PrintTo(const RgbTriple& c, std::ostream* os) {
  *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

}  // namespace rastron

namespace rastron::testing {

// What the next picture is made of (bodies run without captures, so the
// test sets these before the run).
inline std::int16_t PictureColorCount = 16;
inline bool PictureInMcgaMode = true;
inline bool PictureHasScreenSave = true;
// The picture's own colours; entries from PictureColorCount up are replaced
// by the marker colours and black, as the reader does, when there is room.
inline PaletteTable PictureColours{};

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

// The pixel of the test picture at (x, y): one of the picture's colours.
inline std::uint8_t PicturePixelAt(int x, int y) { return static_cast<std::uint8_t>((x / 3 + y) % PictureColorCount); }

// The file palette: the picture's colours, then red, green, blue, white and
// black markers after one unwritten entry, as the colour table is read.
inline void SetUpPalettes() {
  ColorCount = PictureColorCount;
  FilePalette = PictureColours;
  if (ColorCount < 253) {
    RedIndex = static_cast<std::uint8_t>(ColorCount + 1);
    GreenIndex = static_cast<std::uint8_t>(ColorCount + 2);
    BlueIndex = static_cast<std::uint8_t>(ColorCount + 3);
    WhiteIndex = static_cast<std::uint8_t>(ColorCount + 4);
    BlackIndex = static_cast<std::uint8_t>(ColorCount + 5);
    FilePalette[RedIndex] = {63, 0, 0};
    FilePalette[GreenIndex] = {0, 63, 0};
    FilePalette[BlueIndex] = {0, 0, 63};
    FilePalette[WhiteIndex] = {63, 63, 63};
    std::fill(FilePalette.begin() + BlackIndex, FilePalette.end(), RgbTriple{});
  }
  Palette = FilePalette;
}

// The picture on the screen with the palette loaded, and the screen copy as
// the main loop takes it after a 256-colour picture.
inline void ShowPalettePicture() {
  SetUpPalettes();
  McgaMode = PictureInMcgaMode;
  EightColors = false;
  if (!McgaMode) {
    pc::SetGraphMode(1);
    LoadPalette();
    return;
  }
  SetVideoMode(pc::kMcgaVideoMode);
  for (int y = 0; y < pc::kMcgaHeight; ++y)
    ScreenRowOffset[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(y * 320);
  ScreenRowsReady = true;
  auto video = pc::VideoMemory();
  for (int y = 0; y < pc::kMcgaHeight; ++y) {
    for (int x = 0; x < pc::kMcgaWidth; ++x) video[static_cast<std::size_t>(y * 320 + x)] = PicturePixelAt(x, y);
  }
  HaveScreenSave = PictureHasScreenSave;
  if (HaveScreenSave) {
    ScreenSave = pc::GetMem(kScreenBlockSize);
    std::copy_n(video.begin(), kScreenBlockSize, ScreenSave.begin());
  }
  LoadPalette();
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
  return pc::CurrentDisplay().video_memory[static_cast<std::size_t>(y * 320 + x)];
}

// A fixture whose pictures start as a 16-colour picture in the 256-colour
// mode with a screen copy and distinct colours; tests change what they need.
class PalettePictureTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    PictureColorCount = 16;
    PictureInMcgaMode = true;
    PictureHasScreenSave = true;
    PictureColours = DistinctColours();
  }
};

}  // namespace rastron::testing
