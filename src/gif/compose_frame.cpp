// The frames of an animated picture composed one over the other on the
// 256-colour screen, with the colour registers each frame needs.
//
// A colour register holds two colours: the file's (FilePalette) and the one
// shown (Palette), which the palette keys may have changed. A pixel keeps
// both while it stays on the screen, whichever register it moves to. Each
// change of the screen (a disposal, a frame) is one paint: the pixels it
// paints take their registers, the others survive in theirs, or move to
// another that holds their colours when the paint takes their register for
// a colour of its own.
#include "gif/compose_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "platform/pc.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {

bool LayerPlacing = false;

namespace {

constexpr int kRegisters = 256;
constexpr std::size_t kScreenPixels = pc::kVideoMemorySize;

// A screen area, columns x0 to x1 and rows y0 to y1, the ends excluded.
struct ScreenRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// What a register holds: the file's colour and the colour shown.
struct RegisterColours {
  RgbTriple file;
  RgbTriple shown;
  bool operator==(const RegisterColours&) const = default;
};

// Where a painted pixel's colours come from: a frame index (0 to 255), a
// register of the saved screen (kFromSaved + register), or the background.
constexpr int kFromSaved = 256;
constexpr int kFromBackground = 512;
constexpr int kSources = 513;
// A pixel the paint leaves as it is.
constexpr std::uint16_t kUnpainted = 0xFFFF;

// The frame's indices on the screen, and whether the frame paints each pixel.
std::array<std::uint8_t, kScreenPixels> LayerIndex{};
std::array<std::uint8_t, kScreenPixels> LayerPaints{};
// The screen area the frame covers.
ScreenRect LayerRect;
// The part of the screen the picture takes, and whether it is reduced.
int PictureWidth = 0;
int PictureHeight = 0;
// The frame before: its area and how it leaves the screen.
ScreenRect PreviousRect;
Disposal PreviousDisposal = Disposal::None;
// The screen and the registers before the frame that restores them when it goes.
std::array<std::uint8_t, kScreenPixels> SavedScreen{};
PaletteTable SavedFile{};
PaletteTable SavedShown{};
// Whether the layer or the saved screen may differ from their initial zeros:
// only a picture that is composed frame by frame writes them.
bool LayersUsed = false;
// The background colour of the logical screen.
RgbTriple BackgroundColour;

// The working tables of one paint: how many pixels of each register survive
// it, the registers it takes for the frame's indices, what each register
// holds after it, where each surviving register's pixels go, and the
// register each source's pixels take.
std::array<int, kRegisters> Surviving{};
std::array<bool, kRegisters> Taken{};
std::array<bool, kRegisters> Live{};
std::array<RegisterColours, kRegisters> After{};
std::array<std::uint8_t, kRegisters> MovedTo{};
std::array<int, kSources> SourceRegister{};
std::array<bool, kSources> SourceUsed{};

RegisterColours ColoursOf(int r) {
  return {FilePalette[static_cast<std::size_t>(r)], Palette[static_cast<std::size_t>(r)]};
}

// The colours of a source's pixels. A frame without a table of its own
// draws in the registers as they are where they still hold its colours, so
// that a changed palette stays changed, as on a VGA.
RegisterColours SourceColours(int source) {
  if (source >= kFromBackground) {
    RegisterColours at = ColoursOf(BackgroundIndex);
    return at.file == BackgroundColour ? at : RegisterColours{BackgroundColour, BackgroundColour};
  }
  if (source >= kFromSaved) {
    auto r = static_cast<std::size_t>(source - kFromSaved);
    return {SavedFile[r], SavedShown[r]};
  }
  RgbTriple file = Frame.colours[static_cast<std::size_t>(source)];
  RegisterColours at = ColoursOf(source);
  if (!Frame.own_colours && at.file == file) return at;
  return {file, file};
}

int Distance(RgbTriple a, RgbTriple b) {
  int r = a.red - b.red, g = a.green - b.green, b2 = a.blue - b.blue;
  return r * r + g * g + b2 * b2;
}

// Frees registers that hold the same colours as a live one before them, their
// pixels moved there; registers taken by the frame stay. True when one was.
bool MergeDuplicates() {
  bool freed = false;
  for (int r = 0; r < kRegisters; ++r) {
    if (!Live[static_cast<std::size_t>(r)] || Taken[static_cast<std::size_t>(r)]) continue;
    for (int e = 0; e < r; ++e) {
      if (Live[static_cast<std::size_t>(e)] &&
          After[static_cast<std::size_t>(e)] == After[static_cast<std::size_t>(r)]) {
        for (auto& to : MovedTo) {
          if (to == r) to = static_cast<std::uint8_t>(e);
        }
        for (int& to : SourceRegister) {
          if (to == r) to = e;
        }
        Live[static_cast<std::size_t>(r)] = false;
        freed = true;
        break;
      }
    }
  }
  return freed;
}

// A live register holding colours, or a free one made to hold them, or, with
// every register in use, the one whose shown colour is nearest.
int RegisterFor(RegisterColours colours) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < kRegisters; ++r) {
      if (Live[static_cast<std::size_t>(r)] && After[static_cast<std::size_t>(r)] == colours) return r;
    }
    for (int r = 0; r < kRegisters; ++r) {
      if (!Live[static_cast<std::size_t>(r)]) {
        Live[static_cast<std::size_t>(r)] = true;
        After[static_cast<std::size_t>(r)] = colours;
        return r;
      }
    }
    if (!MergeDuplicates()) break;
  }
  int best = 0;
  for (int r = 1; r < kRegisters; ++r) {
    if (Distance(After[static_cast<std::size_t>(r)].shown, colours.shown) <
        Distance(After[static_cast<std::size_t>(best)].shown, colours.shown))
      best = r;
  }
  return best;
}

// Counts the registers of the pixels that survive a paint whose sources
// source_at gives, and notes the sources it uses.
template <typename SourceAt>
void CountSurvivors(const ScreenRect& rect, SourceAt source_at) {
  Surviving.fill(0);
  SourceUsed.fill(false);
  const std::uint8_t* screen = pc::VideoMemory().data();
  for (std::size_t p = 0; p < kScreenPixels; ++p) ++Surviving[screen[p]];
  for (int y = rect.y0; y < rect.y1; ++y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      std::size_t p = ScreenRowOffset[static_cast<std::size_t>(y)] + static_cast<std::size_t>(x);
      std::uint16_t source = source_at(p);
      if (source == kUnpainted) continue;
      --Surviving[screen[p]];
      SourceUsed[source] = true;
    }
  }
}

// Decides every register's colours after the paint and where each pixel goes.
void AssignRegisters() {
  for (int r = 0; r < kRegisters; ++r) {
    auto i = static_cast<std::size_t>(r);
    Taken[i] = SourceUsed[i];
    After[i] = Taken[i] ? SourceColours(r) : ColoursOf(r);
    Live[i] = Taken[i] || Surviving[i] > 0;
    MovedTo[i] = static_cast<std::uint8_t>(r);
  }
  for (int r = 0; r < kSources; ++r) SourceRegister[static_cast<std::size_t>(r)] = r < kRegisters ? r : 0;
  for (int r = 0; r < kRegisters; ++r) {
    auto i = static_cast<std::size_t>(r);
    if (Surviving[i] > 0 && Taken[i] && After[i] != ColoursOf(r)) {
      MovedTo[i] = static_cast<std::uint8_t>(RegisterFor(ColoursOf(r)));
    }
  }
  for (int s = kRegisters; s < kSources; ++s) {
    if (SourceUsed[static_cast<std::size_t>(s)])
      SourceRegister[static_cast<std::size_t>(s)] = RegisterFor(SourceColours(s));
  }
}

// A frame with its own colour table loads all of it, as a VGA would, into
// the registers no pixel uses.
void LoadRestOfFrameTable() {
  if (!Frame.own_colours) return;
  for (int r = 0; r < std::min(Frame.colour_count, kRegisters); ++r) {
    auto i = static_cast<std::size_t>(r);
    if (Live[i]) continue;
    RgbTriple file = Frame.colours[i];
    After[i] = {file, file};
  }
}

// Moves the surviving pixels whose registers changed, paints the rest and
// loads the registers.
template <typename SourceAt>
void WritePaint(const ScreenRect& rect, SourceAt source_at) {
  std::uint8_t* screen = pc::VideoMemory().data();
  bool moved = false;
  for (int r = 0; r < kRegisters; ++r) moved = moved || MovedTo[static_cast<std::size_t>(r)] != r;
  if (moved) {
    for (std::size_t p = 0; p < kScreenPixels; ++p) screen[p] = MovedTo[screen[p]];
  }
  for (int y = rect.y0; y < rect.y1; ++y) {
    for (int x = rect.x0; x < rect.x1; ++x) {
      std::size_t p = ScreenRowOffset[static_cast<std::size_t>(y)] + static_cast<std::size_t>(x);
      std::uint16_t source = source_at(p);
      if (source != kUnpainted) screen[p] = static_cast<std::uint8_t>(SourceRegister[source]);
    }
  }
  for (int r = 0; r < kRegisters; ++r) {
    FilePalette[static_cast<std::size_t>(r)] = After[static_cast<std::size_t>(r)].file;
    Palette[static_cast<std::size_t>(r)] = After[static_cast<std::size_t>(r)].shown;
  }
}

// One change of the screen over rect, each pixel's colours from source_at.
template <typename SourceAt>
void Paint(const ScreenRect& rect, SourceAt source_at, bool frame) {
  CountSurvivors(rect, source_at);
  AssignRegisters();
  if (frame) LoadRestOfFrameTable();
  WritePaint(rect, source_at);
}

// The previous frame leaves its area to the background or to what was there.
void DisposePrevious() {
  if (PreviousDisposal == Disposal::Background) {
    Paint(
        PreviousRect, [](std::size_t) { return static_cast<std::uint16_t>(kFromBackground); }, false);
  } else if (PreviousDisposal == Disposal::Previous) {
    Paint(
        PreviousRect, [](std::size_t p) { return static_cast<std::uint16_t>(kFromSaved + SavedScreen[p]); }, false);
  }
}

void SaveForRestore() {
  LayersUsed = true;
  std::memcpy(SavedScreen.data(), pc::VideoMemory().data(), kScreenPixels);
  SavedFile = FilePalette;
  SavedShown = Palette;
}

// The screen rows and columns a frame covers.
ScreenRect RectOfFrame() {
  const int right = Frame.left + Frame.width;
  const int bottom = Frame.top + Frame.height;
  if (!PictureReduced) {
    return {std::min(Frame.left, PictureWidth), std::min(Frame.top, PictureHeight), std::min(right, PictureWidth),
            std::min(bottom, PictureHeight)};
  }
  ColumnSpan columns = ReducedColumnsOf(Frame.left, right);
  ScreenRect rect{columns.first, 0, columns.last, 0};
  // Rows are sampled in order, so the rows a frame covers are one run.
  int first_row = -1, last_row = -1;
  for (int y = Frame.top; y < bottom; ++y) {
    int sy = ReducedRowOf(y);
    if (sy < 0) continue;
    if (first_row < 0) first_row = sy;
    last_row = sy;
  }
  if (first_row >= 0) {
    rect.y0 = first_row;
    rect.y1 = last_row + 1;
  }
  return rect;
}

}  // namespace

void BeginComposition(int canvas_width, int canvas_height) {
  PictureWidth = PictureReduced ? ReducedWidth : std::min(canvas_width, pc::kMcgaWidth);
  PictureHeight = PictureReduced ? ReducedHeight : std::min(canvas_height, pc::kMcgaHeight);
  BackgroundColour = BackgroundIndex < GlobalColourCount ? GlobalColours[BackgroundIndex] : RgbTriple{};
  for (int r = 0; r < kRegisters; ++r) {
    auto i = static_cast<std::size_t>(r);
    FilePalette[i] = r < GlobalColourCount ? GlobalColours[i] : RgbTriple{};
  }
  FilePalette[BackgroundIndex] = BackgroundColour;
  Palette = FilePalette;
  ColorCount = kRegisters;
  std::memset(pc::VideoMemory().data(), BackgroundIndex, kScreenPixels);
  PreviousRect = {};
  PreviousDisposal = Disposal::None;
  LoadPalette();
}

void BeginFrameLayer() {
  LayersUsed = true;
  LayerRect = RectOfFrame();
  for (int y = LayerRect.y0; y < LayerRect.y1; ++y) {
    std::size_t at = ScreenRowOffset[static_cast<std::size_t>(y)] + static_cast<std::size_t>(LayerRect.x0);
    std::memset(LayerPaints.data() + at, 0, static_cast<std::size_t>(LayerRect.x1 - LayerRect.x0));
  }
}

void PlaceLayerPiece(std::span<const std::uint8_t> piece, int x, int y) {
  const int cy = Frame.top + y;
  const int cx = Frame.left + x;
  const int transparent = Frame.control.transparent;
  int sy = PictureReduced ? ReducedRowOf(cy) : cy;
  if (sy < 0 || sy >= PictureHeight) return;
  std::size_t row = ScreenRowOffset[static_cast<std::size_t>(sy)];
  auto put = [&](int sx, std::uint8_t index) {
    if (index == transparent) return;
    LayerIndex[row + static_cast<std::size_t>(sx)] = index;
    LayerPaints[row + static_cast<std::size_t>(sx)] = 1;
  };
  if (!PictureReduced) {
    int end = std::min(cx + static_cast<int>(piece.size()), PictureWidth);
    for (int sx = cx; sx < end; ++sx) put(sx, piece[static_cast<std::size_t>(sx - cx)]);
    return;
  }
  ColumnSpan columns = ReducedColumnsOf(cx, cx + static_cast<int>(piece.size()));
  for (int sx = columns.first; sx < columns.last; ++sx)
    put(sx, piece[static_cast<std::size_t>(SampledColumn(sx) - cx)]);
}

void ComposeFrame() {
  DisposePrevious();
  if (Frame.control.disposal == Disposal::Previous) SaveForRestore();
  Paint(
      LayerRect, [](std::size_t p) { return LayerPaints[p] != 0 ? std::uint16_t{LayerIndex[p]} : kUnpainted; }, true);
  PreviousRect = LayerRect;
  PreviousDisposal = Frame.control.disposal;
  LoadPalette();
}

void RestartComposition() {
  PreviousRect = {0, 0, PictureWidth, PictureHeight};
  PreviousDisposal = Disposal::Background;
}

void ResetCompositionState() {
  LayerPlacing = false;
  // A run's start finds them as the program was loaded: touching their pages
  // would cost more than the rest of the reset.
  if (LayersUsed) {
    LayerIndex.fill(0);
    LayerPaints.fill(0);
    SavedScreen.fill(0);
  }
  LayersUsed = false;
  LayerRect = {};
  PictureWidth = PictureHeight = 0;
  PreviousRect = {};
  PreviousDisposal = Disposal::None;
  SavedFile = {};
  SavedShown = {};
  BackgroundColour = {};
}

}  // namespace rastron
