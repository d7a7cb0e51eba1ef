// The SVG writer: the page, one layer group per pen, one line per stroke.
#include "plot/plot_svg.h"

#include <array>

#include "platform/pc.h"
#include "plot/fixed_line.h"
#include "plot/plot_page.h"

namespace rastron {
namespace {

constexpr std::string_view kHeader[] = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")",
    R"(     width="297mm" height="210mm" viewBox="0 0 297 210">)",
};
constexpr std::string_view kLayerEnd = "</g>";
constexpr std::string_view kSvgEnd = "</svg>";

// The ink as #RRGGBB.
FixedLine& WriteInk(FixedLine& line, int pen) {
  constexpr std::string_view kHex = "0123456789abcdef";
  const std::array<std::uint8_t, 3> ink = PenInk(pen);
  std::array<char, 7> text{'#'};
  for (std::size_t i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kHex[ink[i] >> 4];
    text[2 + 2 * i] = kHex[ink[i] & 15];
  }
  return line << std::string_view(text.data(), text.size());
}

void WriteLayerStart(int pen) {
  const std::string_view name = PenColorNames[static_cast<std::size_t>(pen)];
  FixedLine line;
  line << R"(<g inkscape:groupmode="layer" inkscape:label=")" << name << R"(" id="pen-)" << name
       << R"(" fill="none" stroke=")";
  WriteInk(line, pen) << R"(" stroke-width=")" << kPenWidthMm << R"(" stroke-linecap="round">)";
  pc::WriteTextLine(PlotFile, line.Text());
}

void WriteStroke(PagePoint from, PagePoint to) {
  FixedLine line;
  line << R"(<line x1=")" << from.x << R"(" y1=")" << from.y << R"(" x2=")" << to.x << R"(" y2=")" << to.y << R"("/>)";
  pc::WriteTextLine(PlotFile, line.Text());
}

}  // namespace

bool WritePlotSvg(std::string_view svg_name) {
  if (!pc::CreateTextFile(PlotFile, svg_name)) return false;
  for (std::string_view line : kHeader) pc::WriteTextLine(PlotFile, line);
  // Every pen of the plot files has its layer, empty for a pen chosen by a
  // colour that no pixel has.
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (!PenUsed(static_cast<std::uint8_t>(pen))) continue;
    WriteLayerStart(pen);
    ForEachPageStroke(pen, WriteStroke);
    pc::WriteTextLine(PlotFile, kLayerEnd);
  }
  pc::WriteTextLine(PlotFile, kSvgEnd);
  pc::Close(PlotFile);
  return true;
}

}  // namespace rastron
