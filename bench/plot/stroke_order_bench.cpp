// Stroke order: for each sample picture (reduced to fit, six pens, full page)
// and for two full-screen 16-colour pictures using every pen (runs of six
// pixels on average, and a new colour at every pixel, also in the double
// stroke), the pen-up travel of the
// serpentine and nearest orders against the order of the scan, and the time
// each order takes, as the median of interleaved rounds and as a ratio to
// the scan's own order (which finds the strokes and leaves them).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "palette/transforms.h"
#include "platform/frontends/headless/silent.h"
#include "platform/machine.h"
#include "plot/plot.h"
#include "plot/plot_page.h"
#include "screen/display.h"
#include "shell/main_loop.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace rastron;

constexpr int kRounds = 15;
constexpr std::array<StrokeOrder, 3> kOrders{StrokeOrder::Rows, StrokeOrder::Serpentine, StrokeOrder::Nearest};

// The picture being measured: a sample's path, or one of the two made here.
std::string CurrentPath;
constexpr std::string_view kBusyPicture = "busy 16";
constexpr std::string_view kNoisePicture = "noise 16";
// The noise again in the double stroke, the most strokes a plot comes to.
constexpr std::string_view kNoiseTwice = "noise 16 x2";

// What one order came to.
struct Measure {
  std::vector<double> seconds;
  double up_mm = 0;
  std::vector<std::tuple<int, int, int, int>> strokes;
};
std::array<Measure, kOrders.size()> Measures;

// Sixteen colours, the seven pens among them, in runs of random length (a
// new colour at one pixel in change_one_in).
void ShowBusyPicture(std::uint32_t change_one_in) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  ColorCount = 16;
  for (int i = 0; i < 16; ++i) {
    Palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(next() % 64),
                                            static_cast<std::uint8_t>(next() % 64),
                                            static_cast<std::uint8_t>(next() % 64)};
  }
  for (int p = 0; p < kPenTotal; ++p) Palette[static_cast<std::size_t>(p)] = PenColors[p];
  std::uint8_t colour = 0;
  for (std::uint8_t& pixel : ScreenSave) {
    if (next() % change_one_in == 0) colour = static_cast<std::uint8_t>(next() % 16);
    pixel = colour;
  }
}

bool LoadSample() {
  FileName = CurrentPath;
  if (!OpenGifFile() || !ReadGifHeader()) return false;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable || !McgaMode) return false;
  DecodeImage();
  pc::Close(GifFile);
  SaveScreen();
  return true;
}

// The pen's travel in the air over the ordered strokes, from the origin.
double PenUpTravel() {
  int x = 0;
  int y = 0;
  double up = 0;
  for (int i = 0; i < PenStrokeStart[kPenTotal]; ++i) {
    const Stroke& s = PlotStrokes[static_cast<std::size_t>(i)];
    up += PageDistance(x, y, s.x0, s.y);
    x = s.x1;
    y = s.y;
  }
  return up;
}

std::vector<std::tuple<int, int, int, int>> StrokeSet() {
  std::vector<std::tuple<int, int, int, int>> set;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    for (int i = PenStrokeStart[pen]; i < PenStrokeStart[pen + 1]; ++i) {
      const Stroke& s = PlotStrokes[static_cast<std::size_t>(i)];
      set.emplace_back(pen, std::min(s.x0, s.x1), std::max(s.x0, s.x1), s.y);
    }
  }
  std::sort(set.begin(), set.end());
  return set;
}

int MeasureOrders() {
  ResetProgramState();
  StartUp();
  if (CurrentPath == kBusyPicture) {
    ShowBusyPicture(6);
  } else if (CurrentPath == kNoisePicture || CurrentPath == kNoiseTwice) {
    ShowBusyPicture(1);
  } else if (!LoadSample()) {
    return 1;
  }
  AnswerPlotSetup(6, CurrentPath == kNoiseTwice ? 1 : 0);
  ReduceToEightColors(false);
  FileName = "bench.GIF";
  MatchPens();
  for (Measure& m : Measures) m = Measure{};
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t o = 0; o < kOrders.size(); ++o) {
      PlotOrder = kOrders[o];
      const Clock::time_point start = Clock::now();
      OrderPlotStrokes();
      Measures[o].seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (round == 0) {
        Measures[o].up_mm = PenUpTravel();
        Measures[o].strokes = StrokeSet();
      }
    }
  }
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Prints the figures of the picture; false when an order lost or gained a
// stroke.
bool Report(const std::string& name) {
  const Measure& rows = Measures[0];
  bool same = true;
  const double rows_ms = Median(rows.seconds) * 1000;
  std::printf("%-12s %7zu strokes  rows: up %8.1f m, %6.2f ms\n", name.c_str(), rows.strokes.size(), rows.up_mm / 1000,
              rows_ms);
  for (std::size_t o = 1; o < kOrders.size(); ++o) {
    const Measure& m = Measures[o];
    const double ms = Median(m.seconds) * 1000;
    std::printf("%-12s %-10s up %8.1f m (%5.1f%% less), %6.2f ms (%5.2fx rows)%s\n", "",
                std::string(kStrokeOrderNames[o]).c_str(), m.up_mm / 1000, 100 * (1 - m.up_mm / rows.up_mm), ms,
                ms / rows_ms, m.strokes == rows.strokes ? "" : "  STROKES DIFFER");
    same = same && m.strokes == rows.strokes;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  FitLargePictures = true;
  std::vector<std::string> pictures(argv + 1, argv + argc);
  if (pictures.empty()) {
    for (const char* sample : {"CHECKER.GIF", "MANDEL.GIF", "RINGS.GIF", "SUNSET.GIF"})
      pictures.push_back(std::string(RASTRON_SOURCE_DIR) + "/samples/" + sample);
    pictures.emplace_back(kBusyPicture);
    pictures.emplace_back(kNoisePicture);
    pictures.emplace_back(kNoiseTwice);
  }
  // The plot file made on the way is left in a directory of its own.
  const fs::path scratch = fs::temp_directory_path() / ("stroke_order_bench." + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::vector<std::string> absolute;
  for (const std::string& p : pictures) {
    const bool made_here = p == kBusyPicture || p == kNoisePicture || p == kNoiseTwice;
    absolute.push_back(made_here ? p : fs::absolute(p).string());
  }
  fs::current_path(scratch);
  pc::SilentFrontend frontend;
  int status = 0;
  for (const std::string& picture : absolute) {
    CurrentPath = picture;
    const std::string name = fs::path(picture).filename().string();
    if (pc::RunOpenedProgram(frontend, MeasureOrders) != 0) {
      std::printf("%-12s not plotted\n", name.c_str());
      status = 1;
      continue;
    }
    if (!Report(name)) status = 1;
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return status;
}
