// The shared state of the picture being shown, with its start values.
#include "state/state.h"

namespace rastron {
namespace {

// The frame strings are built once from their box-drawing codes.
constexpr std::array<char, 80> MakeBoxLine(unsigned char left, unsigned char right) {
  std::array<char, 80> line{};
  line[0] = static_cast<char>(left);
  // Columns 1 to 78 take the horizontal double line; the corners hold columns 0 and 79 of the
  // 80-column row.
  for (int i = 1; i < 79; ++i) line[static_cast<std::size_t>(i)] = static_cast<char>(0xCD);
  line[79] = static_cast<char>(right);
  return line;
}

constexpr std::array<char, 80> kBoxTop = MakeBoxLine(0xC9, 0xBB);
constexpr std::array<char, 80> kBoxBottom = MakeBoxLine(0xC8, 0xBC);
constexpr std::array<char, 1> kBoxSide{static_cast<char>(0xBA)};
constexpr std::array<char, 6> kFrameChars{static_cast<char>(0xC9), static_cast<char>(0xBB), static_cast<char>(0xC8),
                                          static_cast<char>(0xBA), static_cast<char>(0xCD), static_cast<char>(0xBC)};

constexpr std::array<std::uint16_t, pc::kMcgaHeight> MakeRowOffsets() {
  std::array<std::uint16_t, pc::kMcgaHeight> offsets{};
  // The last row starts at 199 * 320 = 63680, which still fits 16 bits.
  for (int y = 0; y < pc::kMcgaHeight; ++y)
    offsets[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(y * pc::kMcgaWidth);
  return offsets;
}

}  // namespace

std::int16_t ColorCount = 0;
std::uint8_t BackgroundIndex = 0;
std::int16_t ImageLeft = 0;
std::int16_t ImageTop = 0;
std::int16_t ImageWidth = 0;
std::int16_t ImageHeight = 0;
bool Interlaced = false;
bool McgaMode = false;

PaletteTable Palette{};
PaletteTable FilePalette{};
PaletteTable SavedPalette{};

std::uint8_t RedIndex = 0;
std::uint8_t GreenIndex = 0;
std::uint8_t BlueIndex = 0;
std::uint8_t WhiteIndex = 0;
std::uint8_t BlackIndex = 0;

bool EightColors = false;
std::uint8_t LastKey = 0;

// The spans own no memory: they are empty until pointed at a block, and the Have flags tell
// whether the blocks exist.
std::span<std::uint8_t> ScreenSave;
bool HaveScreenSave = false;
std::span<std::uint8_t> ZoomBuffer;
std::span<std::uint8_t> ZoomBuffer2;
bool HaveZoomBuffers = false;
bool QuickZoom = false;
// With constinit the build fails unless the table is computed at compile time, so code that runs
// during static initialization already finds it filled.
constinit const std::array<std::uint16_t, pc::kMcgaHeight> ScreenRowOffset = MakeRowOffsets();

std::string FileName;
pc::File GifFile;
bool FileEndedEarly = false;
pc::TextFile PlotFile;

// The arrays end without a zero, so each view needs its explicit length. They are static, and the
// views stay valid for the whole run.
const std::string_view BoxTopLine(kBoxTop.data(), kBoxTop.size());
const std::string_view BoxSide(kBoxSide.data(), kBoxSide.size());
const std::string_view BoxBottomLine(kBoxBottom.data(), kBoxBottom.size());
const std::string_view FrameChars(kFrameChars.data(), kFrameChars.size());

// Sets the variables above back one by one, so a new shared variable needs its line here too. The
// row offsets and frames are constant and need none.
void ResetSharedState() {
  ColorCount = 0;
  BackgroundIndex = 0;
  ImageLeft = ImageTop = ImageWidth = ImageHeight = 0;
  Interlaced = false;
  McgaMode = false;
  Palette = FilePalette = SavedPalette = PaletteTable{};
  RedIndex = GreenIndex = BlueIndex = WhiteIndex = BlackIndex = 0;
  EightColors = false;
  LastKey = 0;
  // Only the views are dropped; this frees no memory.
  ScreenSave = ZoomBuffer = ZoomBuffer2 = {};
  HaveScreenSave = HaveZoomBuffers = QuickZoom = false;
  FileName.clear();
  // Makes room for names of up to 256 characters without a new allocation.
  FileName.reserve(256);
  pc::Close(GifFile);
  FileEndedEarly = false;
  PlotFile = {};
}

}  // namespace rastron
