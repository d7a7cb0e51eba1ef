// The palette editor: a strip of swatches over the top rows of the 256-colour
// picture, with which one colour, or all of them, is lightened, darkened,
// greyed or restored while the picture shows every change.
#include "palette/editor.h"

#include <algorithm>
#include <cstdint>

#include "palette/transforms.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {
namespace {

// A page shows the swatches of this many consecutive entries across the screen.
constexpr int kPageSize = 32;
// Width in pixels of one swatch and of one position of the selection mark.
constexpr int kSwatchWidth = 10;
// The screen rows of the strip: selection mark, swatches, the three component
// marks of two rows each, and the line under them.
constexpr int kSelectionTop = 0;
constexpr int kSwatchTop = 2;
constexpr int kSwatchBottom = 11;
constexpr int kRedMarkTop = 12;
constexpr int kGreenMarkTop = 14;
constexpr int kBlueMarkTop = 16;
constexpr int kMarkHeight = 2;
constexpr int kUnderLineRow = 18;
// The colour of the selection mark's positions that are not selected.
constexpr std::uint8_t kUnselectedColour = 0;
// The key that ends the editor, and the refusal when there is no screen copy
// to put the top rows back from.
constexpr std::uint8_t kEndKey = 'E';
// The scan codes of Right and Left are the codes of "M" and "K": the arrows and
// the letters step the selection alike.
constexpr std::uint8_t kRightOrM = pc::keys::kRight;
constexpr std::uint8_t kLeftOrK = pc::keys::kLeft;
static_assert(kRightOrM == 'M' && kLeftOrK == 'K');
constexpr int kNoCopyHertz = 440;
constexpr int kNoCopyMs = 50;

// Palette indices the marks are drawn in, chosen when the editor opens.
struct MarkColours {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t black = 0;
};

// The mark colours of the editor that is open.
MarkColours Marks;

// The selection and the components that "+" and "-" act on.
struct EditorState {
  std::int16_t selected = 0;
  bool red_on = true;
  bool green_on = true;
  bool blue_on = true;
};

// The entry of Palette whose colour lies nearest the target; the lowest such index.
std::uint8_t NearestEntry(RgbTriple target) {
  auto distance = [&](const RgbTriple& c) {
    auto d = [](int a, int b) { return (a - b) * (a - b); };
    return d(c.red, target.red) + d(c.green, target.green) + d(c.blue, target.blue);
  };
  auto nearest = std::min_element(Palette.begin(), Palette.end(),
                                  [&](const RgbTriple& a, const RgbTriple& b) { return distance(a) < distance(b); });
  return static_cast<std::uint8_t>(nearest - Palette.begin());
}

// The marker colours after the picture's colours when the table had room for
// them; otherwise (256 colours) the picture's colours nearest pure red,
// green, blue and black.
void ChooseMarkColours() {
  if (ColorCount < kMarkerRoomBelow) {
    Marks = {RedIndex, GreenIndex, BlueIndex, BlackIndex};
    return;
  }
  Marks = {NearestEntry({63, 0, 0}), NearestEntry({0, 63, 0}), NearestEntry({0, 0, 63}), NearestEntry({0, 0, 0})};
}

// First entry of the page that shows entry e; the all-colours position
// belongs to the last page.
int PageBase(int e) {
  int base = (e / kPageSize) * kPageSize;
  if (base == ColorCount) base -= kPageSize;
  return std::max(base, 0);
}

// Number of positions of the page from base: it stops before ColorCount.
int PageLength(int base) { return std::clamp(ColorCount - base, 0, kPageSize); }

void FillRect(int left, int top, int right, int bottom, std::uint8_t colour) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x)
      PutScreenPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), colour);
  }
}

// Paints rows top to bottom of every position of the page of e, each in colour_of(entry).
template <typename ColourOf>
void PaintPage(int e, int top, int bottom, ColourOf colour_of) {
  const int base = PageBase(e);
  for (int j = 0; j < PageLength(base); ++j) {
    FillRect(j * kSwatchWidth, top, j * kSwatchWidth + kSwatchWidth - 1, bottom, colour_of(base + j));
  }
}

void NextEntry(EditorState& state) {
  if (++state.selected > ColorCount) state.selected = 0;
  if (state.selected % kPageSize == 0) DrawSwatches(state.selected);
  DrawSelectionMark(state.selected);
}

void PreviousEntry(EditorState& state) {
  if (--state.selected < 0) {
    state.selected = ColorCount;
    DrawSwatches(static_cast<std::int16_t>(ColorCount - kPageSize));
  }
  // The new entry is the last of a page: 31, 63, ...
  if ((state.selected - (kPageSize - 1)) % kPageSize == 0) DrawSwatches(state.selected);
  DrawSelectionMark(state.selected);
}

// Switches one component on or off for "+" and "-": its step is 2 when on, 0 when off.
void ToggleComponent(EditorState& state, bool& on, std::uint8_t& step) {
  on = !on;
  step = on ? kDefaultStep : 0;
  DrawComponentMarks(state.red_on, state.green_on, state.blue_on);
}

void ActOnKey(EditorState& state, std::uint8_t key) {
  switch (key) {
    case '+': Lighten(state.selected); break;
    case '-': Darken(state.selected); break;
    case 'W': GreyScale(state.selected); break;
    case kRightOrM: NextEntry(state); break;
    case kLeftOrK: PreviousEntry(state); break;
    case 'C': RestoreEntry(state.selected); break;
    case 'R': ToggleComponent(state, state.red_on, RedStep); break;
    case 'G': ToggleComponent(state, state.green_on, GreenStep); break;
    case 'B': ToggleComponent(state, state.blue_on, BlueStep); break;
    case '8': ToggleEightColors(); break;
    default: break;
  }
}

}  // namespace

void EditPalette() {
  if (!HaveScreenSave) {
    SoundFor(kNoCopyHertz, kNoCopyMs);
    return;
  }
  ChooseMarkColours();
  EditorState state;
  DrawSwatches(state.selected);
  DrawComponentMarks(state.red_on, state.green_on, state.blue_on);
  DrawSelectionMark(state.selected);
  // The 0 of an extended key does nothing; its second code acts as the character it equals.
  for (std::uint8_t key = UpCase(pc::ReadKey()); key != kEndKey; key = UpCase(pc::ReadKey())) ActOnKey(state, key);
  RestoreScreen();
  RedStep = GreenStep = BlueStep = kDefaultStep;
}

void DrawSwatches(std::int16_t entry) {
  PaintPage(entry, kSwatchTop, kSwatchBottom, [](int e) { return static_cast<std::uint8_t>(e); });
}

void DrawSelectionMark(std::int16_t entry) {
  PaintPage(entry, kSelectionTop, kSelectionTop + 1,
            [entry](int e) { return e == entry ? Marks.red : kUnselectedColour; });
}

void DrawComponentMarks(bool red_on, bool green_on, bool blue_on) {
  const int right = kSwatchWidth - 1;
  FillRect(0, kRedMarkTop, right, kRedMarkTop + kMarkHeight - 1, red_on ? Marks.red : Marks.black);
  FillRect(0, kGreenMarkTop, right, kGreenMarkTop + kMarkHeight - 1, green_on ? Marks.green : Marks.black);
  FillRect(0, kBlueMarkTop, right, kBlueMarkTop + kMarkHeight - 1, blue_on ? Marks.blue : Marks.black);
  FillRect(0, kUnderLineRow, right, kUnderLineRow, Marks.black);
}

void RestoreEntry(std::int16_t entry) {
  if (entry == ColorCount) {
    Palette = FilePalette;
  } else if (entry >= 0 && entry < ColorCount) {
    Palette[static_cast<std::size_t>(entry)] = FilePalette[static_cast<std::size_t>(entry)];
  }
  LoadPalette();
}

}  // namespace rastron
