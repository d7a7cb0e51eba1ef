// The HP-GL raster writer: one pass over the screen copy per pen, each run of
// a pen's colour drawn as a pen-down line, the pens spread over plot files.
#include "platform/pc.h"
#include "plot/fixed_line.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "screen/display.h"
#include "state/state.h"

namespace rastron {

std::array<PenPlace, kPenTotal> PenPlaces{};

// The earlier plot files the last plot removed.
std::array<bool, kPenTotal> RemovedPlotFiles{};

namespace {

// The small filled square of the PC character set, before each pen's name.
constexpr char kPenMark = static_cast<char>(254);

constexpr std::string_view kPenOrderStart = " Pen Order >>> ";
// Puts the pen away at the end of every plot file.
constexpr std::string_view kPenAway = "SP0;";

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

// The text of the pen-order box of the last plot.
FixedLine PenOrderText;

// The name of an earlier plot file being looked for, with room for the
// longest name taken before the program starts.
std::string NameRoom() {
  std::string room;
  room.reserve(1024);
  return room;
}
std::string EarlierPlotFileName = NameRoom();

// Strokes as one line, each moved to with the pen up, drawn, and left with
// the pen up.
void WriteStrokes(const Stroke* strokes, int count) {
  FixedLine line;
  for (int i = 0; i < count; ++i) {
    const Stroke& s = strokes[i];
    line << "PA" << s.x0 << "," << s.y << ";PD;PA" << s.x1 << "," << s.y << ";PU;";
  }
  pc::WriteTextLine(PlotFile, line.Text());
}

// The pen's strokes in their order: in the order of the scan, a line for
// each run (the double stroke's two strokes together); in another order a
// line for each stroke.
void WritePenStrokes(int pen) {
  const int per_line = PlotOrder == StrokeOrder::Rows && DoubleStroke ? 2 : 1;
  for (int i = PenStrokeStart[pen]; i < PenStrokeStart[pen + 1]; i += per_line) {
    WriteStrokes(&PlotStrokes[static_cast<std::size_t>(i)], per_line);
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
  PenPlaces[pen] = {progress.plot_file_index, progress.pens_written - PenCount * progress.plot_file_index};
  FixedLine select;
  select << "SP" << progress.pens_written - PenCount * progress.plot_file_index << ";";
  pc::WriteTextLine(PlotFile, select.Text());
  WritePenStrokes(pen);
}

void BuildPenOrderLine(const PlotProgress& progress) {
  PenOrderText = FixedLine();
  PenOrderText << kPenOrderStart;
  for (int pen = 0; pen < kPenTotal; ++pen) {
    if (progress.pen_written[pen]) PenOrderText << std::string_view(&kPenMark, 1) << PenColorNames[pen] << " ";
  }
}

// Removes the plot files numbered from files + 1 on that an earlier plot of
// the picture left, the picture itself and anything but a regular file
// apart.
void RemoveEarlierPlotFiles(int files) {
  RemovedPlotFiles.fill(false);
  for (int index = files; index < kPenTotal; ++index) {
    std::string& name = EarlierPlotFileName;
    PlotFileNameAt(index, name);
    pc::FileIdentity identity;
    if (pc::IdentifyFile(identity, name) && pc::SameFile(identity, PlottedPicture)) continue;
    RemovedPlotFiles[static_cast<std::size_t>(index)] = pc::RemoveFile(name);
  }
}
}  // namespace

bool PenDraws(int pen, std::uint8_t c) { return c < ColorCount && PenMatch[pen][c]; }

std::uint8_t SavedPixelForPlot(int x, int y) {
  return GetSavedPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

int StrokesOfRun(int x0, int x1, int y, std::array<Stroke, 2>& strokes) {
  if (DoubleStroke) {
    strokes[0] = {x0, x1, 400 - 2 * y};
    strokes[1] = {x0, x1, 399 - 2 * y};
    return 2;
  }
  strokes[0] = {x0, x1, 200 - y};
  return 1;
}

std::string_view PenOrderLine() { return PenOrderText.Text(); }

namespace {

// Creates the first plot file, named after the picture, and writes the plot
// mode's set-up line into it; false when it cannot be created.
bool CreateFirstPlotFile() {
  // The picture, which no plot file may replace or remove.
  pc::IdentifyFile(PlottedPicture, FileName);
  MakeFirstPlotFileName(FileName);
  if (!pc::CreateTextFile(PlotFile, FileName)) return false;
  pc::WriteTextLine(PlotFile, CurrentPlotScale().set_up);
  return true;
}

}  // namespace

bool WritePlotFiles() {
  if (!CreateFirstPlotFile()) return false;
  PlotProgress progress;
  PenPlaces.fill(PenPlace{});
  OrderPlotStrokes();
  WriteProgressStart();
  for (int pen = 0; pen < kPenTotal; ++pen) {
    pc::WriteText(PenColorNames[pen]);
    pc::WriteText("...");
    const bool used = PenUsed(static_cast<std::uint8_t>(pen));
    const bool file_full = progress.pens_written > 0 && progress.pens_written % PenCount == 0;
    // A plot file that cannot be created ends the plot.
    if (file_full && used && !ChangePlotFile(progress)) return false;
    if (used) WritePen(pen, progress);
  }
  pc::WriteTextLine(PlotFile, kPenAway);
  pc::Close(PlotFile);
  BuildPenOrderLine(progress);
  RemoveEarlierPlotFiles(progress.plot_file_index + 1);
  return true;
}

void PlotFileNameAt(int index, std::string& name) {
  name = FileName;
  MakeNextPlotFileName(name, index);
}

}  // namespace rastron
