// A picture of the plot as the pens will draw it, before they touch paper.
#pragma once

#include <string_view>

#include "platform/pc.h"

namespace rastron {

// Dots per millimetre of the preview: 1188 by 840 for the A4 page.
constexpr int kPreviewDotsPerMm = 4;

// Draws every stroke of the last plot in its pen's colour on a white page of
// the plot's shape and writes it as a PNG file named in the directory in;
// false when it cannot be written.
bool WritePlotPreview(std::string_view png_name, const pc::Directory& in = {});
// Draws the same picture and writes it on standard output; false when it
// cannot be written.
bool WritePlotPreviewToStandardOutput();

}  // namespace rastron
