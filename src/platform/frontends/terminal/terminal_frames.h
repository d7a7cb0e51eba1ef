// The frames of a playing picture in a terminal: only the rows of cells
// whose picture changed are sent again.
#pragma once

#include <string>

#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/render.h"

struct ChafaTermInfo;

namespace rastron::pc {

// Whether frames in that way can be sent a part at a time.
constexpr bool SendsFrameChanges(GraphicsKind kind) { return kind == GraphicsKind::Sixel || IsSymbols(kind); }

// Appends to out the bytes that turn the frame last sent into image, over
// area in that way: the rows of cells that differ, each a whole row across
// the area. Colour symbols are drawn by libchafa as a whole picture and only
// their rows that read otherwise are sent; sixels are scaled here to the
// area's pixels and sent in bands of whole rows of cells. With fresh, or
// another way or area than before, every row is sent.
void EncodeFrameChange(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                       bool fresh, std::string& out);

}  // namespace rastron::pc
