// The plot as an SVG file, for the plotters of today and their software.
#pragma once

#include <string_view>

namespace rastron {

// Writes every stroke of the last plot into an SVG file of the A4 landscape
// page in millimetres: one Inkscape layer per pen, named after it, its lines
// of the pen's width with round ends. False when it cannot be written.
bool WritePlotSvg(std::string_view svg_name);

}  // namespace rastron
