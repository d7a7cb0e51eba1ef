// Plot files read back as a plotter takes them: the strokes each pen draws
// and how far the pen travels up and down.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace rastron::testing {

// A pen-down line as the plotter draws it, from (x0, y0) to (x1, y1), with
// the slot of the pen that draws it.
struct ReadStroke {
  int slot = 0;
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // The same line whichever way it is drawn.
  std::tuple<int, int, int, int, int> Undirected() const {
    if (std::tie(x0, y0) <= std::tie(x1, y1)) return {slot, x0, y0, x1, y1};
    return {slot, x1, y1, x0, y0};
  }
};

// What one plot file, or several sent one after the other, comes to.
struct ReadPlot {
  std::vector<ReadStroke> strokes;
  // Distances on the page in millimetres, for the lengths of a unit given.
  double down_mm = 0;
  double up_mm = 0;
  int lifts = 0;
};

// Reads the statements of HP-GL text into the plot, the pen starting at
// (x, y) and left where the text leaves it.
inline void ReadHpgl(const std::string& text, double unit_x, double unit_y, ReadPlot& plot, int& x, int& y) {
  bool down = false;
  int slot = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(';', at);
    if (end == std::string::npos) break;
    std::string statement = text.substr(at, end - at);
    at = end + 1;
    while (!statement.empty() && (statement[0] == '\r' || statement[0] == '\n')) statement.erase(0, 1);
    const std::string code = statement.substr(0, 2);
    if (code == "SP") slot = std::atoi(statement.c_str() + 2);
    if (code == "PD") down = true;
    if (code == "PU") {
      if (down) ++plot.lifts;
      down = false;
    }
    if (code != "PA") continue;
    const int nx = std::atoi(statement.c_str() + 2);
    const int ny = std::atoi(statement.c_str() + statement.find(',') + 1);
    const double d = std::hypot((nx - x) * unit_x, (ny - y) * unit_y);
    if (down) {
      plot.strokes.push_back({slot, x, y, nx, ny});
      plot.down_mm += d;
    } else {
      plot.up_mm += d;
    }
    x = nx;
    y = ny;
  }
}

}  // namespace rastron::testing
