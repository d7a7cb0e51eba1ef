// The frames of a playing picture in a terminal: only the part of the
// picture that changed is sent again.
#pragma once

#include <string>

#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/render.h"

struct ChafaTermInfo;

namespace rastron::pc {

// Whether frames in that way can be sent a part at a time.
constexpr bool SendsFrameChanges(GraphicsKind kind) {
  return kind == GraphicsKind::Kitty || kind == GraphicsKind::Sixel || IsSymbols(kind);
}

// Appends to out the bytes that turn the frame last sent into image, over
// area in that way: in kitty graphics the rectangle of the pixels that
// differ, put over the picture the terminal holds; else the rows of cells
// whose pixels differ, in bands of whole rows across the area. Each band is
// scaled here, to the area's pixels for sixels, to the 8 by 8 pixels
// libchafa matches each colour symbol against, and drawn by libchafa on its
// own. With fresh, or another way or area than before, the whole picture is
// sent.
void EncodeFrameChange(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                       bool fresh, std::string& out);

}  // namespace rastron::pc
