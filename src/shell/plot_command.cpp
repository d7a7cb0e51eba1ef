// A plot made from the command line, without the screen.
#include "shell/plot_command.h"

#include <cstdio>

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
#include "state/state.h"

namespace rastron {

PlotRequest ThePlotRequest;
PlotOutcome ThePlotOutcome;

namespace {

// The preview's name as the command line gave it, made to name the same file
// from the picture's directory.
std::string PreviewPath;
// The name of the SVG file: the picture's name with the extension "svg".
std::string SvgName;

// The exit status and message of a failure.
int Fail(int status, std::string message) {
  ThePlotOutcome.status = status;
  ThePlotOutcome.message = std::move(message);
  return status;
}

std::string PictureNamed(std::string_view what) { return ThePlotRequest.picture + ": " + std::string(what); }

// Goes to the picture's directory, where the dialog writes its plot files,
// and names the picture there; the preview keeps naming the file it named.
bool EnterPictureDirectory() {
  const std::string& picture = ThePlotRequest.picture;
  PreviewPath = ThePlotRequest.preview;
  if (!PreviewPath.empty() && PreviewPath.front() != '/')
    PreviewPath = std::string(pc::CurrentDirectory()) + "/" + PreviewPath;
  const std::size_t slash = picture.rfind('/');
  FileName = slash == std::string::npos ? picture : picture.substr(slash + 1);
  if (slash == std::string::npos) return true;
  return pc::ChangeDirectory(slash == 0 ? "/" : picture.substr(0, slash)) == pc::kDosOk;
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Opens, reads and decodes the picture into the screen copy, as the main
// loop does; 0, or the status of the failure.
int LoadPicture() {
  if (!EnterPictureDirectory() || !OpenGifFile())
    return Fail(kPictureUnreadable, PictureNamed("cannot open the picture"));
  if (!ReadGifHeader()) return Fail(kPictureUnreadable, PictureNamed("not a GIF file"));
  ReadColorTable();
  if (ImageVerdict verdict = ReadImageDescriptor(); verdict != ImageVerdict::Readable) {
    return Fail(kPictureUnreadable, PictureNamed(RefusalMessage(verdict)));
  }
  if (!McgaMode) {
    return Fail(kPictureTooLarge, PictureNamed("the picture is " + SizeText(ImageWidth, ImageHeight) +
                                               ", larger than 320 x 200; --fit reduces it to fit"));
  }
  if (!HaveScreenSave) return Fail(kNoScreenCopy, "too little memory for the screen copy a plot is drawn from");
  DecodeImage();
  pc::Close(GifFile);
  SaveScreen();
  return 0;
}

// The plot files, as the dialog's plot writes them for the same answers.
int WritePlotFromAnswers() {
  AnswerPlotSetup(ThePlotRequest.pens, ThePlotRequest.mode);
  ReduceToEightColors(false);
  SvgName = FileName;
  if (!MatchPens() || !WritePlotFiles()) return Fail(kPlotNotWritten, "cannot write the plot file " + FileName);
  ThePlotOutcome.pen_order = PenOrderLine();
  return 0;
}

int WriteViews() {
  // FileName names the file being written, for a failed write's message.
  FileName = ThePlotRequest.preview;
  if (!PreviewPath.empty() && !WritePlotPreview(PreviewPath)) {
    return Fail(kPlotNotWritten, "cannot write the preview " + ThePlotRequest.preview);
  }
  if (ThePlotRequest.svg) {
    MakeFirstPlotFileName(SvgName);
    SvgName.resize(SvgName.size() - 3);
    SvgName += "svg";
    FileName = SvgName;
    if (!WritePlotSvg(SvgName)) return Fail(kPlotNotWritten, "cannot write " + SvgName);
  }
  return 0;
}

}  // namespace

int PlotCommandMain() {
  ResetProgramState();
  ThePlotOutcome = PlotOutcome{};
  StartUp();
  if (int status = LoadPicture(); status != 0) return status;
  if (int status = WritePlotFromAnswers(); status != 0) return status;
  return WriteViews();
}

int RunPlotCommand(const PlotRequest& request) {
  ThePlotRequest = request;
  pc::SilentFrontend nothing_shown;
  int status = pc::RunOpenedProgram(nothing_shown, PlotCommandMain);
  if (status == 100 || status == 101) {
    NoteRunTimeError(status);
    status = ThePlotOutcome.status;
  }
  if (status != 0) {
    // Names come from the command line: their control characters are not
    // passed to the terminal.
    std::fprintf(stderr, "rastron: %s\n", pc::WithoutControls(ThePlotOutcome.message).c_str());
    return status;
  }
  std::string line;
  for (char c : ThePlotOutcome.pen_order) pc::AppendUtf8(line, pc::kCp437ToUnicode[static_cast<unsigned char>(c)]);
  line += '\n';
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0) return 1;
  return 0;
}

void NoteRunTimeError(int code) {
  // A read error can come only from the picture, a write error only from a
  // plot file or the SVG file, whose name FileName then holds.
  if (code == 100) {
    Fail(kPictureUnreadable, PictureNamed("the file ends before its picture does"));
  } else {
    Fail(kPlotNotWritten, "cannot write " + FileName);
  }
}

}  // namespace rastron
