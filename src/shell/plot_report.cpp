// The plot report: the figures of each pen gathered by file, as columns for
// people and as JSON for scripts.
#include "shell/plot_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "plot/plot.h"
#include "plot/plot_figures.h"

namespace rastron {
namespace {

// The pen and slot of one line of the report.
struct PenLine {
  // Index into the figures of MeasurePlot, PenPlaces and PenColorNames alike, from 0 to kPenTotal
  // - 1.
  int pen = 0;
  // Place within the file's load, counted from 1 as PensOfLoad does.
  int slot = 0;
  PenFigures figures;
};

// One plot file: its name, its pens by slot, and their figures added up.
struct FileLines {
  std::string name;
  std::vector<PenLine> pens;
  PenFigures total;
};

// Goes through the pens by index and hands each one that has a place to its file, adding its
// figures to that file's total as it goes. Both reports build on this, so their totals agree.
std::vector<FileLines> GatherFiles(const PlotReportFacts& facts) {
  const std::array<PenFigures, kPenTotal> figures = MeasurePlot();
  std::vector<FileLines> files;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    const PenPlace& place = PenPlaces[static_cast<std::size_t>(pen)];
    // A negative file index means the pen has no place in this plot.
    if (place.file < 0) continue;
    // Makes every file up to the pen's own, so an index that no pen uses still gets an entry with
    // zero figures. If the first pen placed is in file 2, entries 0, 1 and 2 are made here.
    while (static_cast<int>(files.size()) <= place.file) {
      std::string name = facts.first_file;
      // Each name is made afresh from the first one; the size before the push is the index of the
      // file being added, 1 for the second.
      if (!files.empty()) MakeNextPlotFileName(name, static_cast<int>(files.size()));
      files.push_back({name, {}, {}});
    }
    // Taken only after the loop above, as push_back may move the elements and leave an earlier
    // reference dangling.
    FileLines& file = files[static_cast<std::size_t>(place.file)];
    file.pens.push_back({pen, place.slot, figures[static_cast<std::size_t>(pen)]});
    file.total += figures[static_cast<std::size_t>(pen)];
  }
  // A plot without pens still writes its first file.
  if (files.empty()) files.push_back({facts.first_file, {}, {}});
  return files;
}

// Holds up to 159 characters and the closing zero; snprintf cuts off the rest. The values go
// through C varargs, so strings must come as c_str() and each type must match its format.
std::string Printed(const char* format, auto... values) {
  std::array<char, 160> text{};
  std::snprintf(text.data(), text.size(), format, values...);
  return text.data();
}

// Seconds as hours, minutes and seconds.
std::string Duration(double seconds) {
  // Rounding comes before the split so that it carries: 3599.6 becomes 3600 and prints 1:00:00.
  // Likewise 3725 gives 1:02:05.
  const long whole = std::lround(seconds);
  return Printed("%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string Columns(const std::string& file, const std::string& load, const std::string& slot, std::string_view pen,
                    const PenFigures& f, double speed, int file_width) {
  // The column widths repeat those of the heading in PlotReportText; change both together.
  // Millimetres become metres here.
  return Printed("%-*s %4s %4s %-6s %8d %8d %9.3f %9.3f %9s\n", file_width, file.c_str(), load.c_str(), slot.c_str(),
                 std::string(pen).c_str(), f.strokes, f.lifts, f.down_mm / 1000, f.up_mm / 1000,
                 Duration(f.Seconds(speed)).c_str());
}

// Text for a JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // WithoutControls deals with the control characters first, which leaves quotes and backslashes
  // to escape: a"b becomes "a\"b".
  for (char c : pc::WithoutControls(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Gives members without braces, so that the caller can set them beside others in one object.
std::string JsonFigures(const PenFigures& f, double speed) {
  return Printed("\"strokes\": %d, \"lifts\": %d, \"down_m\": %.3f, \"up_m\": %.3f, \"seconds\": %.1f", f.strokes,
                 f.lifts, f.down_mm / 1000, f.up_mm / 1000, f.Seconds(speed));
}

}  // namespace

std::string PensOfLoad(int index) {
  std::string pens;
  // Slots form the outer loop, which puts the text in slot order whatever the pens' indices are.
  for (int slot = 1; slot <= PenCount; ++slot) {
    for (int pen = 0; pen < kPenTotal; ++pen) {
      const PenPlace& place = PenPlaces[static_cast<std::size_t>(pen)];
      if (place.file != index || place.slot != slot) continue;
      pens += (pens.empty() ? "pen " : ", pen ") + std::to_string(slot) + " " +
              std::string(PenColorNames[static_cast<std::size_t>(pen)]);
    }
  }
  return pens.empty() ? "no pens" : pens;
}

int PlotFileCount() {
  int count = 1;
  // Pens without a place cannot raise the count: an index of -1 gives 0. Indices -1, 0 and 2 give
  // 3 files, as GatherFiles makes them.
  for (const PenPlace& place : PenPlaces) count = std::max(count, place.file + 1);
  return count;
}

std::string PlotReportText(const PlotReportFacts& facts) {
  const std::vector<FileLines> files = GatherFiles(facts);
  // Starts at the length of the heading "file".
  int width = 4;
  // Measured on the names as printed, after WithoutControls, or the columns would not line up.
  for (const FileLines& file : files) width = std::max(width, static_cast<int>(pc::WithoutControls(file.name).size()));
  std::string text = Printed("Plot in %s order; time at %g mm/s and %g s a pen lift\n",
                             std::string(kStrokeOrderNames[static_cast<std::size_t>(PlotOrder)]).c_str(),
                             facts.speed_mm_s, kPenLiftSeconds);
  text += Printed("%-*s %4s %4s %-6s %8s %8s %9s %9s %9s\n", width, "file", "load", "slot", "pen", "strokes", "lifts",
                  "down m", "up m", "time");
  PenFigures all;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileLines& file = files[i];
    const std::string name = pc::WithoutControls(file.name);
    const std::string load = std::to_string(i + 1);
    for (const PenLine& line : file.pens) {
      text += Columns(name, load, std::to_string(line.slot), PenColorNames[static_cast<std::size_t>(line.pen)],
                      line.figures, facts.speed_mm_s, width);
    }
    text += Columns(name, load, "", "all", file.total, facts.speed_mm_s, width);
    all += file.total;
  }
  text += Columns("all", "", "", "", all, facts.speed_mm_s, width);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // People count loads from 1, while PensOfLoad takes the index from 0.
    text += "Load " + std::to_string(i + 1) + ", " + pc::WithoutControls(files[i].name) + ": " +
            PensOfLoad(static_cast<int>(i)) + "\n";
  }
  return text;
}

std::string PlotReportJson(const PlotReportFacts& facts) {
  const std::vector<FileLines> files = GatherFiles(facts);
  // The order and pen colour names go in without JsonString, so they must stay free of quotes and
  // backslashes.
  std::string text = "{\n  \"order\": \"" + std::string(kStrokeOrderNames[static_cast<std::size_t>(PlotOrder)]) +
                     "\",\n" +
                     Printed("  \"speed_mm_s\": %g,\n  \"lift_s\": %g,\n", facts.speed_mm_s, kPenLiftSeconds) +
                     "  \"pen_order\": " + JsonString(facts.pen_order) + ",\n  \"files\": [\n";
  PenFigures all;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileLines& file = files[i];
    text += "    {\"name\": " + JsonString(file.name) + ", \"load\": " + std::to_string(i + 1) + ", " +
            JsonFigures(file.total, facts.speed_mm_s) + ",\n     \"pens\": [";
    for (std::size_t p = 0; p < file.pens.size(); ++p) {
      const PenLine& line = file.pens[p];
      // The comma goes before each pen but the first, since JSON allows none after the last.
      text += std::string(p == 0 ? "\n" : ",\n") + "       {\"slot\": " + std::to_string(line.slot) + ", \"pen\": \"" +
              std::string(PenColorNames[static_cast<std::size_t>(line.pen)]) + "\", " +
              JsonFigures(line.figures, facts.speed_mm_s) + "}";
    }
    // A file without pens closes its list on the same line, as "[]}".
    text += file.pens.empty() ? "]}" : "\n     ]}";
    text += i + 1 < files.size() ? ",\n" : "\n";
    all += file.total;
  }
  text += "  ],\n  \"total\": {" + JsonFigures(all, facts.speed_mm_s) + "}\n}\n";
  return text;
}

}  // namespace rastron
