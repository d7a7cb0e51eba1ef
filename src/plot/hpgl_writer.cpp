// The HP-GL raster writer: one pass over the screen copy per pen, each run of
// a pen's colour drawn as a pen-down line, the pens spread over plot files.
#include <charconv>

#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "screen/display.h"
#include "shell/state.h"

namespace rastron {
namespace {

// The small filled square of the PC character set, before each pen's name.
constexpr char kPenMark = static_cast<char>(254);

constexpr std::string_view kPenOrderStart = " Pen Order >>> ";
constexpr std::string_view PenOrderNote = " Note The Pen Order and then Press Any Key ";
// Puts the pen away at the end of every plot file.
constexpr std::string_view kPenAway = "SP0;";

// A line of text built in place, without touching the heap.
class FixedLine {
 public:
  FixedLine& operator<<(std::string_view text) {
    for (char c : text) {
      if (length_ < text_.size()) text_[length_++] = c;
    }
    return *this;
  }
  FixedLine& operator<<(int number) {
    std::array<char, 12> digits{};
    auto result = std::to_chars(digits.begin(), digits.end(), number);
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
  }
  std::string_view Text() const { return {text_.data(), length_}; }

 private:
  std::array<char, 255> text_{};
  std::size_t length_ = 0;
};

// The counters of one plot.
struct PlotProgress {
  int pens_written = 0;     // pens written so far, over all files
  int plot_file_index = 0;  // files finished before the current one
  std::array<bool, kPenTotal> pen_written{};
};

void WriteProgressStart() {
  pc::GotoXY(1, 24);
  pc::WriteText("                                                                ");
  pc::GotoXY(1, 24);
  pc::WriteText("Plotting...");
}

// The run of pixels x0 to x1 - 1 of row y as one line from x0 to x1, or as
// two on the 400-line scale.
void WriteRun(int x0, int x1, int y) {
  FixedLine line;
  if (DoubleStroke) {
    const int y1 = 400 - 2 * y;
    const int y2 = 399 - 2 * y;
    line << "PA" << x0 << "," << y1 << ";PD;PA" << x1 << "," << y1 << ";PU;";
    line << "PA" << x0 << "," << y2 << ";PD;PA" << x1 << "," << y2 << ";PU;";
  } else {
    const int y_up = 200 - y;
    line << "PA" << x0 << "," << y_up << ";PD;PA" << x1 << "," << y_up << ";PU;";
  }
  pc::WriteTextLine(PlotFile, line.Text());
}

// Whether pen draws colour index c; indices beyond the colour table match no pen.
bool PenDraws(int pen, std::uint8_t c) { return c < ColorCount && PenMatch[pen][c]; }

// One pass over the screen copy: every run of the pen's colours, row by row.
void WritePenRuns(int pen) {
  for (int y = 0; y < pc::kMcgaHeight; ++y) {
    bool run_open = false;
    int run_start = 0;
    for (int x = 0; x < pc::kMcgaWidth; ++x) {
      const bool match = PenDraws(pen, GetSavedPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
      if (!run_open && match) {
        run_open = true;
        run_start = x;
      }
      if (run_open && !match) {
        WriteRun(run_start, x, y);
        run_open = false;
      }
    }
    if (run_open) WriteRun(run_start, pc::kMcgaWidth, y);
  }
}

// Ends the full plot file and begins the next; false when it cannot be created.
bool ChangePlotFile(PlotProgress& progress) {
  pc::WriteTextLine(PlotFile, kPenAway);
  pc::Close(PlotFile);
  progress.plot_file_index = progress.pens_written / PenCount;
  MakeNextPlotFileName(FileName, progress.plot_file_index);
  return pc::CreateTextFile(PlotFile, FileName);
}

void WritePen(int pen, PlotProgress& progress) {
  ++progress.pens_written;
  progress.pen_written[pen] = true;
  FixedLine select;
  select << "SP" << progress.pens_written - PenCount * progress.plot_file_index << ";";
  pc::WriteTextLine(PlotFile, select.Text());
  WritePenRuns(pen);
}

void ShowPenOrder(const PlotProgress& progress) {
  FixedLine pen_order_line;
  pen_order_line << kPenOrderStart;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (progress.pen_written[pen]) pen_order_line << std::string_view(&kPenMark, 1) << PenColorNames[pen] << " ";
  }
  const std::string_view text = pen_order_line.Text();
  ShowMessageBox(static_cast<std::uint8_t>((pc::kTextColumns - text.size()) / 2), 12, kWhite, kRed, text);
  ShowMessageBox(static_cast<std::uint8_t>((pc::kTextColumns - PenOrderNote.size()) / 2), 14, kWhite, kRed,
                 PenOrderNote);
}

}  // namespace

void WritePlot() {
  PlotProgress progress;
  WriteProgressStart();
  for (int pen = 0; pen < kPenTotal; ++pen) {
    pc::WriteText(PenColorNames[pen]);
    pc::WriteText("...");
    const bool used = PenUsed(static_cast<std::uint8_t>(pen));
    const bool file_full = progress.pens_written > 0 && progress.pens_written % PenCount == 0;
    // A plot file that cannot be created ends the plot, with a word.
    if (file_full && used && !ChangePlotFile(progress)) {
      ShowPlotFileError();
      return;
    }
    if (used) WritePen(pen, progress);
  }
  pc::WriteTextLine(PlotFile, kPenAway);
  pc::Close(PlotFile);
  ShowPenOrder(progress);
  pc::ReadKey();
}

}  // namespace rastron
