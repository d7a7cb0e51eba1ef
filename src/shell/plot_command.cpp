// A plot made from the command line, without the screen.
#include "shell/plot_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "palette/transforms.h"
#include "platform/cp437.h"
#include "platform/frontends/headless/silent.h"
#include "platform/pc.h"
#include "plot/plot.h"
#include "plot/plot_preview.h"
#include "plot/plot_svg.h"
#include "screen/display.h"
#include "shell/main_loop.h"
#include "shell/plot_report.h"
#include "state/state.h"

namespace rastron {

PlotRequest ThePlotRequest;
PlotOutcome ThePlotOutcome;

namespace {

// The directory the program was started in, which the preview's name leads
// from: held open, so that the preview lands there whatever its path.
pc::Directory StartDirectory;
// The picture's directory as the command line named it, empty or ending in
// "/": the plot files and the SVG file are named with it in messages.
std::string PictureDirectory;
// The name of the SVG file: the picture's name with the extension "svg".
std::string SvgName;
// The name of the first plot file in its directory.
std::string FirstPlotLeaf;
// The directory asked for with --output as the command line named it, ending
// in "/".
std::string OutputDirectory;
// The picture, which no output may be.
pc::FileIdentity PictureIdentity;

// The outputs of a plot, the one being written when a write fails.
enum class Output { PlotFile, Preview, Svg };
Output Writing = Output::PlotFile;

// The exit status and message of a failure.
int Fail(int status, std::string message) {
  ThePlotOutcome.status = status;
  ThePlotOutcome.message = std::move(message);
  return status;
}

std::string PictureNamed(std::string_view what) { return ThePlotRequest.picture + ": " + std::string(what); }

// What an output is, for its messages.
std::string_view OutputWhat(Output output) {
  switch (output) {
    case Output::PlotFile: return "the plot file";
    case Output::Preview: return "the preview";
    case Output::Svg: return "the SVG file";
  }
  return {};
}

// Whether the preview goes to standard output rather than into a file.
bool PreviewToStandardOutput() { return ThePlotRequest.preview == kStandardOutputName; }

// An output's name as seen from the directory the program was started in.
std::string ShownName(Output output, std::string_view leaf) {
  if (output == Output::Preview && PreviewToStandardOutput()) return "to standard output";
  const bool output_directory = !OutputDirectory.empty();
  if (output == Output::Preview && (!output_directory || leaf.starts_with('/'))) return ThePlotRequest.preview;
  return (output_directory ? OutputDirectory : PictureDirectory) + std::string(leaf);
}

// The one message of an output that cannot be written: what it is, which
// file, and why.
int OutputFailed(Output output, std::string_view leaf, std::string_view reason) {
  return Fail(kPlotNotWritten, "cannot write " + std::string(OutputWhat(output)) + " " + ShownName(output, leaf) +
                                   ": " + std::string(reason));
}

// Goes to the picture's directory, where the dialog writes its plot files,
// and names the picture there; the directory the program started in stays
// open for the preview.
bool EnterPictureDirectory() {
  const std::string& picture = ThePlotRequest.picture;
  if (!pc::OpenDirectory(StartDirectory, ".")) return false;
  OutputDirectory = ThePlotRequest.output;
  if (!OutputDirectory.empty() && OutputDirectory.back() != '/') OutputDirectory += '/';
  const std::size_t slash = picture.rfind('/');
  FileName = slash == std::string::npos ? picture : picture.substr(slash + 1);
  PictureDirectory = slash == std::string::npos ? std::string() : picture.substr(0, slash + 1);
  if (slash == std::string::npos) return true;
  return pc::ChangeDirectory(slash == 0 ? "/" : picture.substr(0, slash)) == pc::kDosOk;
}

int FailEndedEarly() { return Fail(kPictureUnreadable, PictureNamed("the file ends before its picture does")); }

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Opens, reads and decodes the picture into the screen copy, as the main
// loop does; 0, or the status of the failure.
int LoadPicture() {
  if (!EnterPictureDirectory() || !OpenGifFile())
    return Fail(kPictureUnreadable, PictureNamed("cannot open the picture"));
  if (!ReadGifHeader())
    return FileEndedEarly ? FailEndedEarly() : Fail(kPictureUnreadable, PictureNamed("not a GIF file"));
  ReadColorTable();
  ImageVerdict verdict = ReadImageDescriptor();
  if (verdict == ImageVerdict::EndedEarly) return FailEndedEarly();
  if (verdict != ImageVerdict::Readable) return Fail(kPictureUnreadable, PictureNamed(RefusalMessage(verdict)));
  if (!McgaMode) {
    return Fail(kPictureTooLarge, PictureNamed("the picture is " + SizeText(ImageWidth, ImageHeight) +
                                               ", larger than 320 x 200; --fit reduces it to fit"));
  }
  if (!HaveScreenSave) return Fail(kNoScreenCopy, "too little memory for the screen copy a plot is drawn from");
  DecodeImage();
  pc::Close(GifFile);
  // A plot of part of a picture is no plot of the picture.
  if (FileEndedEarly) return FailEndedEarly();
  SaveScreen();
  pc::IdentifyFile(PictureIdentity, FileName);
  return 0;
}

// Makes the directory of --output current, where the plot files and the SVG
// file are made; 0, or the status of the failure.
int EnterOutputDirectory() {
  if (ThePlotRequest.output.empty()) return 0;
  // Found from the directory the program was started in itself, which may
  // have no path.
  pc::Directory directory;
  const bool entered =
      pc::OpenDirectory(directory, ThePlotRequest.output, StartDirectory) && pc::ChangeDirectory(directory);
  pc::Close(directory);
  if (!entered) {
    return Fail(kPlotNotWritten, "cannot write the plot files into " + ThePlotRequest.output + ": " +
                                     std::string(pc::FileFailureReason()));
  }
  return 0;
}

// The part of the screen that is plotted: the picture's own, when asked.
void ChoosePlotArea() {
  SkipEmptyPens = ThePlotRequest.skip_empty_pens;
  if (!ThePlotRequest.crop) return;
  PlotAreaWidth = PictureReduced ? ReducedWidth : std::min<int>(ImageWidth, pc::kMcgaWidth);
  PlotAreaHeight = PictureReduced ? ReducedHeight : std::min<int>(ImageHeight, pc::kMcgaHeight);
}

// One file the plot will write: what it is, its name in its directory, and
// which file that is.
struct PlannedOutput {
  Output output = Output::PlotFile;
  std::string leaf;
  pc::FileIdentity identity;
};

// The files of the plot, in the order they are written; the plot files'
// count is known once the palette is reduced.
std::vector<PlannedOutput> PlannedOutputs() {
  std::vector<PlannedOutput> outputs;
  std::string name = FileName;
  MakeFirstPlotFileName(name);
  SvgName = name.substr(0, name.size() - 3) + "svg";
  const int files = PlotFilesNeeded();
  for (int index = 0; index < files; ++index) {
    if (index > 0) MakeNextPlotFileName(name, index);
    outputs.push_back({Output::PlotFile, name, {}});
  }
  // Standard output is no file to check or replace.
  if (!ThePlotRequest.preview.empty() && !PreviewToStandardOutput()) {
    outputs.push_back({Output::Preview, ThePlotRequest.preview, {}});
  }
  if (ThePlotRequest.svg) outputs.push_back({Output::Svg, SvgName, {}});
  return outputs;
}

const pc::Directory& DirectoryOf(Output output) {
  static const pc::Directory kPictureDirectory;
  // With --output, the current directory is the one asked for.
  const bool from_start = output == Output::Preview && OutputDirectory.empty();
  return from_start ? StartDirectory : kPictureDirectory;
}

// Refuses, before anything is written, an output that could not replace
// what is under its name, or that is the picture or another output.
int CheckOutputs() {
  const pc::FileIdentity& picture = PictureIdentity;
  std::vector<PlannedOutput> outputs = PlannedOutputs();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    PlannedOutput& planned = outputs[i];
    const pc::Directory& directory = DirectoryOf(planned.output);
    if (!pc::IdentifyFile(planned.identity, planned.leaf, directory) || !pc::CanReplace(planned.leaf, directory))
      return OutputFailed(planned.output, planned.leaf, pc::FileFailureReason());
    if (pc::SameFile(planned.identity, picture)) return OutputFailed(planned.output, planned.leaf, "it is the picture");
    for (std::size_t j = 0; j < i; ++j) {
      if (!pc::SameFile(planned.identity, outputs[j].identity)) continue;
      return OutputFailed(planned.output, planned.leaf,
                          "it is also " + std::string(OutputWhat(outputs[j].output)) + " " +
                              ShownName(outputs[j].output, outputs[j].leaf));
    }
  }
  return 0;
}

// The plot files, as the dialog's plot writes them for the same answers.
int WritePlotFromAnswers() {
  AnswerPlotSetup(ThePlotRequest.pens, ThePlotRequest.mode);
  if (ThePlotRequest.order) PlotOrder = *ThePlotRequest.order;
  ChoosePlotArea();
  ReduceToEightColors(false);
  FirstPlotLeaf = FileName;
  MakeFirstPlotFileName(FirstPlotLeaf);
  if (int status = CheckOutputs(); status != 0) return status;
  Writing = Output::PlotFile;
  MatchPens();
  if (!WritePlotFiles()) return OutputFailed(Output::PlotFile, FileName, pc::FileFailureReason());
  ThePlotOutcome.pen_order = PenOrderLine();
  return 0;
}

int WriteViews() {
  Writing = Output::Preview;
  if (PreviewToStandardOutput()) {
    if (!WritePlotPreviewToStandardOutput()) return OutputFailed(Output::Preview, {}, pc::FileFailureReason());
  } else if (!ThePlotRequest.preview.empty() &&
             !WritePlotPreview(ThePlotRequest.preview, DirectoryOf(Output::Preview))) {
    return OutputFailed(Output::Preview, ThePlotRequest.preview, pc::FileFailureReason());
  }
  Writing = Output::Svg;
  if (ThePlotRequest.svg && !WritePlotSvg(SvgName)) return OutputFailed(Output::Svg, SvgName, pc::FileFailureReason());
  return 0;
}

std::string PenOrderUtf8() {
  std::string line;
  for (char c : ThePlotOutcome.pen_order) pc::AppendUtf8(line, pc::kCp437ToUnicode[static_cast<unsigned char>(c)]);
  return line;
}

// The report asked for, of the plot just made.
std::string PlotReportOfRun() {
  PlotReportFacts facts;
  facts.first_file = ShownName(Output::PlotFile, FirstPlotLeaf);
  facts.speed_mm_s = ThePlotRequest.speed;
  facts.pen_order = PenOrderUtf8();
  return ThePlotRequest.report == PlotRequest::Report::Json ? PlotReportJson(facts) : PlotReportText(facts);
}

// Writes the pen order's line, and the report when asked, on standard output,
// or on standard error where standard output carries the preview; false, with
// the message, when it cannot be written.
bool WritePenOrder() {
  std::string line;
  if (ThePlotRequest.report != PlotRequest::Report::Json) line = PenOrderUtf8() + "\n";
  if (ThePlotRequest.report != PlotRequest::Report::None) line += PlotReportOfRun();
  FILE* told = PreviewToStandardOutput() ? stderr : stdout;
  errno = 0;
  if (std::fputs(line.c_str(), told) >= 0 && std::fflush(told) == 0) return true;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "rastron: cannot write the pen order to standard %s: %s\n", told == stderr ? "error" : "output",
               std::strerror(error));
  return false;
}

// Sends the plot files to the plotter asked for; the exit status.
int SendToPlotter() {
  if (ThePlotRequest.send.device.empty()) return 0;
  std::vector<LoadToSend> loads;
  std::string leaf = FirstPlotLeaf;
  for (int index = 0; index < PlotFileCount(); ++index) {
    if (index > 0) MakeNextPlotFileName(leaf, index);
    loads.push_back({leaf, ShownName(Output::PlotFile, leaf), PensOfLoad(index)});
  }
  std::string message;
  const int status = SendPlot(ThePlotRequest.send, loads, message);
  if (status != 0) std::fprintf(stderr, "rastron: %s\n", pc::WithoutControls(message).c_str());
  return status;
}

// Says which files of an earlier plot with more loads the plot removed.
void TellRemovedPlotFiles() {
  std::string names, name;
  for (int index = 0; index < kPenTotal; ++index) {
    if (!RemovedPlotFiles[static_cast<std::size_t>(index)]) continue;
    PlotFileNameAt(index, name);
    names += (names.empty() ? "" : ", ") + ShownName(Output::PlotFile, name);
  }
  if (names.empty()) return;
  std::fprintf(stderr, "rastron: removed %s, left by an earlier plot with more loads\n",
               pc::WithoutControls(names).c_str());
}

}  // namespace

int PlotCommandMain() {
  ResetProgramState();
  ThePlotOutcome = PlotOutcome{};
  StartUp();
  if (int status = LoadPicture(); status != 0) return status;
  if (int status = EnterOutputDirectory(); status != 0) return status;
  if (int status = WritePlotFromAnswers(); status != 0) return status;
  return WriteViews();
}

int RunPlotCommand(const PlotRequest& request) {
  ThePlotRequest = request;
  pc::SilentFrontend nothing_shown;
  int status = pc::RunOpenedProgram(nothing_shown, PlotCommandMain);
  pc::Close(StartDirectory);
  if (status == 101) {
    NoteWriteError();
    status = ThePlotOutcome.status;
  }
  if (status != 0) {
    // Names come from the command line: their control characters are not
    // passed to the terminal.
    std::fprintf(stderr, "rastron: %s\n", pc::WithoutControls(ThePlotOutcome.message).c_str());
    return status;
  }
  TellRemovedPlotFiles();
  if (!WritePenOrder()) return 1;
  return SendToPlotter();
}

void NoteWriteError() {
  // A write error comes only from the output being written, whose name
  // FileName holds for a plot file.
  const std::string_view leaf = Writing == Output::Svg ? std::string_view(SvgName) : std::string_view(FileName);
  OutputFailed(Writing, leaf, pc::FileFailureReason());
}

}  // namespace rastron
