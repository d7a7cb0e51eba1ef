// The shared state of the picture being shown: its description, the three
// palettes, the marker colours, the screen copies, the file and the frames.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace rastron {

// A colour as three 6-bit intensities, 0 to 63.
struct RgbTriple {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const RgbTriple&) const = default;
};

// 256 colours in index order, 768 bytes: also the order the colour registers load in.
using PaletteTable = std::array<RgbTriple, 256>;
static_assert(sizeof(PaletteTable) == 768);

// Size in bytes of the screen copy and of each zoom block.
constexpr std::int32_t kScreenBlockSize = 64000;

// ---------------------------------------------------------------- the picture

// Number of colours of the picture's colour table: 2 to 256.
extern std::int16_t ColorCount;
// Background colour index of the logical screen.
extern std::uint8_t BackgroundIndex;
// Position and size of the image.
extern std::int16_t ImageLeft;
extern std::int16_t ImageTop;
extern std::int16_t ImageWidth;
extern std::int16_t ImageHeight;
// The image's rows come in the four-pass interlaced order.
extern bool Interlaced;
// The picture fits 320 by 200 and is shown in the 256-colour mode.
extern bool McgaMode;

// ---------------------------------------------------------------- palettes

// The working palette: what the display shows once loaded.
extern PaletteTable Palette;
// The palette as read from the file, marker colours included.
extern PaletteTable FilePalette;
// The working palette as it was when the eight-colour reduction came on.
extern PaletteTable SavedPalette;

// The colour table has room for the marker colours after the picture's
// colours when ColorCount is below this.
constexpr int kMarkerRoomBelow = 253;
// Indices of the marker colours appended after the file's colours.
extern std::uint8_t RedIndex;
extern std::uint8_t GreenIndex;
extern std::uint8_t BlueIndex;
extern std::uint8_t WhiteIndex;
extern std::uint8_t BlackIndex;

// ---------------------------------------------------------------- picture loop

// The eight-colour reduction is in force.
extern bool EightColors;
// The key last read in the picture loop.
extern std::uint8_t LastKey;

// ---------------------------------------------------------------- screen memory

// Copy of the decoded 256-colour picture, laid out as the framebuffer.
extern std::span<std::uint8_t> ScreenSave;
// ScreenSave exists: there was memory for it at start.
extern bool HaveScreenSave;
// The doubled picture: rows 0 to 99 and rows 100 to 199, 640 bytes a row.
extern std::span<std::uint8_t> ZoomBuffer;
extern std::span<std::uint8_t> ZoomBuffer2;
// Both zoom blocks exist.
extern bool HaveZoomBuffers;
// The doubled picture of the current picture is available.
extern bool QuickZoom;
// Start of each row of the framebuffer and of ScreenSave: y * 320, filled
// before the program starts so that no pixel needs a multiplication.
extern const std::array<std::uint16_t, pc::kMcgaHeight> ScreenRowOffset;

// ---------------------------------------------------------------- files

// Name of the chosen GIF file, later of each plot file in turn.
extern std::string FileName;
// The picture file while it is read.
extern pc::File GifFile;
// The picture file ended before its picture did: what was read of it stands,
// the rest of the picture as if its End code had come.
extern bool FileEndedEarly;
// The plot file being written.
extern pc::TextFile PlotFile;

// ---------------------------------------------------------------- frames

// Double-line frames of the information screen, in code page 437.
extern const std::string_view BoxTopLine;
extern const std::string_view BoxSide;
extern const std::string_view BoxBottomLine;
// Corners and lines of the message box: top-left, top-right, bottom-left,
// vertical, horizontal, bottom-right.
extern const std::string_view FrameChars;

// Puts every shared item back to its value at program start (tests).
void ResetSharedState();

}  // namespace rastron
