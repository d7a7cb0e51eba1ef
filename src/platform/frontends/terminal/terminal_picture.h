// Pictures in a terminal: which way the terminal can show them, where a 4:3
// picture goes, and the bytes that draw one.
#pragma once

#include <string>
#include <string_view>

#include "platform/render.h"

struct ChafaTermInfo;
struct ChafaCanvas;
struct ChafaCanvasConfig;

namespace rastron::pc {

// The ways a terminal can show a picture, best first.
enum class GraphicsKind { Kitty, Sixel, Iterm2, SymbolsTruecolor, Symbols256, Symbols16, Symbols8 };

// What is known of the terminal when the way is chosen.
struct GraphicsFacts {
  std::string_view requested;  // RASTRON_GRAPHICS: kitty, sixel, symbols or empty
  bool in_tmux = false;
  // What the terminal database says of this terminal, and what it answered
  // to the query.
  bool kitty = false;
  bool sixel = false;
  bool iterm2 = false;
  bool direct_colour = false;
  int colours = 8;
  // Inside tmux: the pane passes sequences through to the client's terminal,
  // and that terminal speaks kitty graphics.
  bool tmux_passthrough = false;
  bool client_kitty = false;
};

GraphicsKind ChooseGraphics(const GraphicsFacts& facts);
// Whether the picture is made of characters rather than pixels.
constexpr bool IsSymbols(GraphicsKind kind) { return kind >= GraphicsKind::SymbolsTruecolor; }

// Where the picture goes, in cells from the top-left (0-based), and the size
// of a cell in pixels.
struct PictureArea {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
  int cell_width = 0;
  int cell_height = 0;
  bool operator==(const PictureArea&) const = default;
};

// The largest area of the 4:3 shape of a VGA monitor that fits in a terminal
// of columns by rows cells, centred.
PictureArea FitPicture(int columns, int rows, int cell_width, int cell_height);

// libchafa's settings for a picture over area in that way (the caller
// unrefs it).
ChafaCanvasConfig* NewCanvasConfig(GraphicsKind kind, const PictureArea& area);

// The canvas libchafa has drawn image in, in that way (not kitty or iTerm2)
// over area: the frame as it is sent. Kept while the way and the area stay
// the same; the caller does not unref it.
ChafaCanvas* DrawnCanvas(const Image& image, GraphicsKind kind, const PictureArea& area);

// Appends to out the bytes that draw image over area in that way. term_info
// describes the terminal (its sequences for the symbol pictures).
void EncodePicture(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                   std::string& out);

// Appends kitty graphics for the terminal of tmux's client, each command
// passed through tmux: the picture over area of a pane whose top-left cell
// is at (pane_left, pane_top) of that terminal, the cursor put back after.
void EncodeKittyThroughTmux(const Image& image, const PictureArea& area, int pane_left, int pane_top, std::string& out);
// Wraps each command of kitty graphics in bytes for tmux to pass through.
void PassThroughTmux(std::string_view commands, std::string& out);

// Appends the kitty graphics that put the rectangle of image at (x, y),
// width by height pixels, over the same pixels of the picture EncodePicture
// sent last, which the terminal then shows changed where it stands.
void EncodeKittyChange(const Image& image, int x, int y, int width, int height, std::string& out);

// Removes the pictures a kitty terminal keeps apart from its text.
void AppendKittyDelete(std::string& out);

}  // namespace rastron::pc
