// A picture in the 256-colour mode built in memory, and the plot command run
// on it with the dialog's keys scripted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "plot/plot.h"
#include "shell/main_loop.h"
#include "state/state.h"
#include "support/screen_picture.h"

namespace rastron::testing {

// A horizontal strip of one colour index.
struct Strip {
  int x = 0;
  int y = 0;
  int length = 1;
  std::uint8_t colour = 0;
};

// What the picture is: its colours, its pixels, its file's name.
struct PlotScene {
  std::string file_name = "PICTURE.GIF";
  std::int16_t colour_count = 16;
  // Entries 0 onward of the file's palette; the rest stay black.
  std::vector<RgbTriple> colours;
  std::uint8_t background = 0;
  std::vector<Strip> strips;
  // Pixels given one by one after the strips (320 * 200, or empty).
  std::vector<std::uint8_t> pixels;
  // How many plots are made, one after the other, in one viewing.
  int plots = 1;
};

inline constexpr RgbTriple kBlack{0, 0, 0};
inline constexpr RgbTriple kBlue{0, 0, 63};
inline constexpr RgbTriple kGreen{0, 63, 0};
inline constexpr RgbTriple kCyan{0, 63, 63};
inline constexpr RgbTriple kRed{63, 0, 0};
inline constexpr RgbTriple kViolet{63, 0, 63};
inline constexpr RgbTriple kYellow{63, 63, 0};
inline constexpr RgbTriple kWhite{63, 63, 63};

// The colour of each component after the eight-colour reduction.
inline RgbTriple Reduced(RgbTriple c) {
  auto corner = [](std::uint8_t v) { return static_cast<std::uint8_t>(v >= 32 ? 63 : 0); };
  return {corner(c.red), corner(c.green), corner(c.blue)};
}

// What a plot body returns when every plot ran to its end.
inline constexpr int kPlotsDone = 42;

// The picture's pixels, row by row.
inline std::vector<std::uint8_t> ScenePixels(const PlotScene& scene) {
  std::vector<std::uint8_t> pixels = scene.pixels;
  if (pixels.empty()) {
    pixels.assign(pc::kVideoMemorySize, scene.background);
    for (const Strip& s : scene.strips) {
      std::fill_n(pixels.begin() + s.y * pc::kMcgaWidth + s.x, s.length, s.colour);
    }
  }
  return pixels;
}

// Puts the scene's picture on the screen as the program's course leaves it
// after decoding: screen copy taken, palette loaded.
inline void ShowScene(const PlotScene& scene) {
  ScreenPicture picture;
  picture.colour_count = scene.colour_count;
  picture.colours = PaletteTable{};
  std::copy(scene.colours.begin(), scene.colours.end(), picture.colours.begin());
  picture.pixel = [pixels = ScenePixels(scene)](int x, int y) {
    return pixels[static_cast<std::size_t>(y * pc::kMcgaWidth + x)];
  };
  FileName = scene.file_name;
  ShowScreenPicture(picture);
}

// A body that shows the scene and runs the D key's plot sequence on it.
inline std::function<int()> PlotSceneBody(const PlotScene& scene) {
  return [&scene] {
    ShowScene(scene);
    for (int i = 0; i < scene.plots; ++i) RunPlotSequence();
    return kPlotsDone;
  };
}

// The dialog's keys that choose pens and mode, from the values it shows,
// then the go-ahead; final_key answers the wait under the pen order.
inline std::string DialogKeys(int pens, int mode, int shown_pens = 6, int shown_mode = 0, bool final_key = true) {
  std::string keys(static_cast<std::size_t>((pens - shown_pens + 8) % 8), 'x');
  keys += '\r';
  keys += std::string(static_cast<std::size_t>((mode - shown_mode + 4) % 4), 'x');
  keys += '\r';
  keys += ' ';
  if (final_key) keys += ' ';
  return keys;
}

// A picture of three pieces: entry 0 black, entry 2 red, the rest white;
// white everywhere but a red strip on row 0, a black row 5 and a black pixel
// in the bottom-right corner.
inline PlotScene StripsAndCornerPicture() {
  PlotScene scene;
  scene.colours.assign(16, kWhite);
  scene.colours[0] = kBlack;
  scene.colours[2] = kRed;
  scene.background = 1;
  scene.strips = {{10, 0, 3, 2}, {0, 5, 320, 0}, {319, 199, 1, 0}};
  return scene;
}

// Lines joined with CR LF, each line ended by it.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace rastron::testing
