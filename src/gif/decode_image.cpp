// Setting up the picture's graphics mode and placing its decoded pixels.
//
// The picture is placed at the top-left corner of the screen whatever its
// position in the file, every row as wide as the image; pixels that fall
// outside the screen are not drawn.
#include "gif/decode_image.h"

#include <algorithm>
#include <cstring>

#include "gif/animation.h"
#include "gif/compose_frame.h"
#include "gif/fit_reduction.h"
#include "gif/lzw_decoder.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {
namespace {

// Images taller than this are shown in graph mode 2 (640 by 480), the others
// in graph mode 1 (640 by 350).
constexpr int kGraphMode1Height = 350;
constexpr int kGraphMode2Height = 480;

// Column and row of the next pixel.
int CurX = 0;
int CurY = 0;
// Rows to move down at the end of a row: 1, or 8, 8, 4, 2 in the passes of
// an interlaced image.
int RowStep = 1;
// Number of times the cursor has run off the bottom of the image.
int Pass = 0;
// Rows of the screen the picture is shown on.
int ScreenRows = pc::kMcgaHeight;
// The size of the image the cursor runs over.
int CursorWidth = 0;
int CursorHeight = 0;
// The whole raster the colours go to instead of the screen, if any.
std::span<std::uint8_t> RasterSink;

// The cursor has left the image at the bottom: on to the next pass, skipping
// passes that have no rows in a short interlaced image.
void StartNextPass() {
  do {
    ++Pass;
    if (Pass > 1) RowStep /= 2;
    CurY = RowStep / 2;
  } while (CurY >= CursorHeight);
}

// Draws a piece of the current row starting at the cursor.
void DrawRowPiece(std::span<const std::uint8_t> piece) {
  if (LayerPlacing) {
    PlaceLayerPiece(piece, CurX, CurY);
    return;
  }
  if (!RasterSink.empty()) {
    auto at = static_cast<std::size_t>(CurY) * static_cast<std::size_t>(CursorWidth) + static_cast<std::size_t>(CurX);
    // Colours decoded straight into the raster are at their place already.
    if (at + piece.size() <= RasterSink.size() && RasterSink.data() + at != piece.data())
      std::memcpy(RasterSink.data() + at, piece.data(), piece.size());
    return;
  }
  if (PictureReduced) {
    PlaceReducedPiece(piece, CurX, CurY, pc::VideoMemory());
    return;
  }
  if (CurY >= ScreenRows) return;
  if (McgaMode) {
    std::memcpy(pc::VideoMemory().data() + ScreenRowOffset[static_cast<std::size_t>(CurY)] + CurX, piece.data(),
                piece.size());
  } else {
    pc::PutPixelRun(CurX, CurY, piece);
  }
}

// Moves the cursor count pixels on along its row, to the next row of the
// pass at the row's end.
void MoveCursor(std::size_t count) {
  CurX += static_cast<int>(count);
  if (CurX >= CursorWidth) {
    CurX = 0;
    CurY += RowStep;
    if (CurY >= CursorHeight) StartNextPass();
  }
}

}  // namespace

void DecodeImage() {
  if (ComposedPicture) {
    DecodeComposedPicture();
    return;
  }
  BeginRaster();
  StartPixelCursor();
  SetUpGraphics();
  DecodeRaster();
}

void StartPixelCursor() { StartCursorOver(ImageWidth, ImageHeight, Interlaced); }

void StartCursorOver(int width, int height, bool interlaced) {
  CurX = 0;
  CurY = 0;
  RowStep = interlaced ? 8 : 1;
  Pass = 0;
  CursorWidth = width;
  CursorHeight = height;
}

void SetUpGraphics() {
  int driver = pc::kDetect;
  int mode = 1;
  pc::InitGraph(driver, mode, "");
  if (pc::GraphResult() != pc::kGrOk || driver != pc::kVgaDriver) {
    pc::GotoXY(1, 25);
    pc::SetTextColor(kLightRed);
    pc::WriteText("Graphics Error... VGA card is required to view GIF graphics.");
    pc::SetTextColor(kWhite);
    pc::Exit(1);
  }
  bool tall = ImageHeight > kGraphMode1Height;
  pc::SetGraphMode(tall ? 2 : 1);
  ScreenRows = tall ? kGraphMode2Height : kGraphMode1Height;
  if (McgaMode) {
    SetVideoMode(pc::kMcgaVideoMode);
    ScreenRows = pc::kMcgaHeight;
  }
  LoadPalette();
  pc::SetBkColor(BackgroundIndex);
}

void PlacePixels(std::span<const std::uint8_t> colours) {
  if (CursorWidth <= 0 || CursorHeight <= 0) return;
  while (!colours.empty()) {
    std::size_t count = std::min(colours.size(), static_cast<std::size_t>(CursorWidth - CurX));
    DrawRowPiece(colours.first(count));
    colours = colours.subspan(count);
    MoveCursor(count);
  }
}

std::size_t UnseenPixelsAhead() {
  // Past the last pass of an interlaced image the cursor no longer moves down.
  if (!RasterSink.empty() || PictureReduced || LayerPlacing || CursorWidth <= 0 || CursorHeight <= 0 || RowStep <= 0 ||
      CurY < ScreenRows) {
    return 0;
  }
  auto rows = static_cast<std::size_t>((CursorHeight - 1 - CurY) / RowStep + 1);
  return rows * static_cast<std::size_t>(CursorWidth) - static_cast<std::size_t>(CurX);
}

void SkipPixels(std::size_t count) {
  if (CursorWidth <= 0 || CursorHeight <= 0) return;
  while (count > 0) {
    std::size_t piece = std::min(count, static_cast<std::size_t>(CursorWidth - CurX));
    count -= piece;
    MoveCursor(piece);
  }
}

void SetRasterSink(std::span<std::uint8_t> raster) { RasterSink = raster; }

std::span<std::uint8_t> PixelsInPlace() {
  if (LayerPlacing || RowStep != 1 || Pass > 0 || CursorWidth <= 0) return {};
  auto width = static_cast<std::size_t>(CursorWidth);
  std::span<std::uint8_t> raster;
  std::size_t rows = static_cast<std::size_t>(CursorHeight);
  if (!RasterSink.empty()) {
    raster = RasterSink;
  } else if (!PictureReduced && !McgaMode && CursorWidth == pc::kEgaWidth) {
    // The 16-colour screen's rows are as wide as the image's.
    raster = pc::EgaPixels();
    rows = std::min(rows, static_cast<std::size_t>(ScreenRows));
  }
  auto at = static_cast<std::size_t>(CurY) * width + static_cast<std::size_t>(CurX);
  std::size_t pixels = std::min(raster.size(), width * rows);
  return at <= pixels ? raster.subspan(at, pixels - at) : std::span<std::uint8_t>();
}

void ResetDecodeState() {
  RasterSink = {};
  CurX = CurY = 0;
  RowStep = 1;
  Pass = 0;
  ScreenRows = pc::kMcgaHeight;
  CursorWidth = CursorHeight = 0;
  ResetLzwState();
  ResetReductionState();
  ResetAnimationState();
}

}  // namespace rastron
