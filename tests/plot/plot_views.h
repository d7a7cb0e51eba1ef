// Reading back what a plot from the command line leaves: its pen order, the
// strokes of its HP-GL files, its PNG preview, and the page those are on.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plot/plot.h"

namespace rastron::testing {

// The sheet the views draw on: A4 landscape, in millimetres.
inline constexpr double kSheetWidthMm = 297;
inline constexpr double kSheetHeightMm = 210;

// The pens of a plot in the order its pen-order line names them.
inline std::vector<int> PensOfOrder(const std::string& pen_order) {
  std::vector<int> pens;
  for (std::size_t at = pen_order.find("■"); at != std::string::npos; at = pen_order.find("■", at + 1)) {
    const std::size_t name_start = at + std::string("■").size();
    const std::string name = pen_order.substr(name_start, pen_order.find(' ', name_start) - name_start);
    for (int p = 0; p < kPenTotal; ++p) {
      if (PenColorNames[static_cast<std::size_t>(p)] == name) pens.push_back(p);
    }
  }
  return pens;
}

// A stroke of an HP-GL file in the plot's units.
struct UnitStroke {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  bool operator==(const UnitStroke&) const = default;
};

// The strokes of each pen in the plot files NAME.RX1, NAME.RX2, ... of
// directory, the slots of each file given to the pens in pen order.
inline std::array<std::vector<UnitStroke>, kPenTotal> StrokesOfPlotFiles(const std::filesystem::path& directory,
                                                                         const std::string& name,
                                                                         const std::vector<int>& pens, int per_file) {
  std::array<std::vector<UnitStroke>, kPenTotal> strokes;
  const std::regex stroke(R"(PA(\d+),(\d+);PD;PA(\d+),(\d+);PU;)");
  const std::regex select(R"(SP(\d+);\r)");
  for (int file = 1;; ++file) {
    std::ifstream in(directory / (name + ".RX" + std::to_string(file)), std::ios::binary);
    if (!in) break;
    int pen = -1;
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_match(line, m, select) && m[1] != "0") {
        pen = pens.at(static_cast<std::size_t>((file - 1) * per_file + std::stoi(m[1]) - 1));
      }
      for (auto it = std::sregex_iterator(line.begin(), line.end(), stroke); it != std::sregex_iterator(); ++it) {
        strokes.at(static_cast<std::size_t>(pen))
            .push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
      }
    }
  }
  return strokes;
}

// A page picture read from a PNG file (a preview, a rendered SVG), red,
// green, blue per pixel.
struct PagePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> At(int x, int y) const {
    const auto i = static_cast<std::size_t>((y * width + x) * 3);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline PagePicture ReadPng(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  PagePicture picture;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return picture;
  png.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, picture.rgb.data(), 0, nullptr) == 0) picture = {};
  return picture;
}

// The ink of each pen, 8 bits a component.
inline std::array<std::uint8_t, 3> InkOf(int pen) {
  const RgbTriple& c = PenColors[static_cast<std::size_t>(pen)];
  auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>(v == 63 ? 255 : 0); };
  return {widen(c.red), widen(c.green), widen(c.blue)};
}

// Where a point in the plot's units of each plot mode lies on the sheet, in
// millimetres from its top-left corner: modes 0, 1 and 3 scale the sheet to
// 320 by 200, 320 by 400 and 640 by 400 units; mode 2 turns it, its x going
// up the sheet and its y from the right edge to the left, 320 by 400.
struct SheetPoint {
  double x = 0;
  double y = 0;
};
inline SheetPoint OnSheet(int mode, double x, double y) {
  switch (mode) {
    case 1: return {x / 320 * kSheetWidthMm, (1 - y / 400) * kSheetHeightMm};
    case 2: return {(1 - y / 400) * kSheetWidthMm, (1 - x / 320) * kSheetHeightMm};
    case 3: return {x / 640 * kSheetWidthMm, (1 - y / 400) * kSheetHeightMm};
    default: return {x / 320 * kSheetWidthMm, (1 - y / 200) * kSheetHeightMm};
  }
}

}  // namespace rastron::testing
