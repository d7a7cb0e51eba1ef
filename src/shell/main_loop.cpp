// The program's course: start-up, the loop once per picture, the information
// screen and the picture loop's key dispatch.
#include "shell/main_loop.h"

#include <algorithm>
#include <array>
#include <string>

#include "gif/animation.h"
#include "gif/decode_image.h"
#include "gif/gif_reader.h"
#include "palette/editor.h"
#include "palette/transforms.h"
#include "platform/pc.h"
#include "plot/plot.h"
#include "screen/console.h"
#include "screen/display.h"
#include "select/select_file.h"
#include "shell/information_screen.h"
#include "shell/playback.h"
#include "state/state.h"
#include "zoom/quick_zoom.h"
#include "zoom/zoom_view.h"

namespace rastron {
namespace {

// Free memory above which the screen copy is set aside.
constexpr std::int32_t kScreenSaveThreshold = 64000;
// Free memory, asked again after the screen copy, above which the two zoom
// blocks are set aside.
constexpr std::int32_t kZoomBlocksThreshold = 256000;
// The tone of a picture ready in the 256-colour mode.
constexpr int kReadyHertz = 440;
constexpr int kReadyMs = 60;
// The tone of a zoom refused for want of a screen copy.
constexpr int kNoZoomHertz = 440;
constexpr int kNoZoomMs = 50;

// The message about a picture file that ends before its picture does,
// around its name.
constexpr std::string_view kEndsEarlyStart = " File Read Error... ";
constexpr std::string_view kEndsEarlyEnd = " ends early ";

// The file the first round opens without the file list; empty for none.
std::string StartFileName;

}  // namespace

void StartUp() {
  pc::RegisterEgaVgaDriver();
  SetAsideBlocks();
}

void SetAsideBlocks() {
  HaveScreenSave = pc::MaxAvail() > kScreenSaveThreshold;
  if (HaveScreenSave) ScreenSave = pc::GetMem(kScreenBlockSize);
  QuickZoom = pc::MaxAvail() > kZoomBlocksThreshold;
  if (QuickZoom) {
    ZoomBuffer = pc::GetMem(kScreenBlockSize);
    ZoomBuffer2 = pc::GetMem(kScreenBlockSize);
  }
  HaveZoomBuffers = QuickZoom;
}

namespace {

[[noreturn]] void EndProgram(std::string_view last_words) {
  SetCursorVisible(true);
  pc::SetTextBackground(kBlack);
  pc::ClearScreen();
  if (!last_words.empty()) {
    pc::WriteText(last_words);
    pc::WriteLineBreak();
  }
  pc::Exit(0);
}

}  // namespace

void RunPlotSequence() {
  if (!PlotSetup()) return;
  ReduceToEightColors(false);
  MatchPens();
  WritePlot();
  EightColors = false;
  RestorePicture();
}

void DispatchCommonKey(std::uint8_t key) {
  switch (key) {
    case '+': Lighten(ColorCount); break;
    case '-': Darken(ColorCount); break;
    case 'G':
    case 'W': GreyScale(ColorCount); break;
    case 'C':
      EightColors = false;
      Palette = FilePalette;
      LoadPalette();
      break;
    case 'P': PaletteCycle(); break;
    case 'R': RotateRgb(); break;
    default: break;
  }
}

void DispatchMcgaKey(std::uint8_t key) {
  switch (key) {
    case 'E': EditPalette(); break;
    case 'Z':
      if (HaveScreenSave) {
        ZoomView();
      } else {
        SoundFor(kNoZoomHertz, kNoZoomMs);
      }
      break;
    case '8': ToggleEightColors(); break;
    case 'D':
      if (HaveScreenSave) RunPlotSequence();
      break;
    default: break;
  }
}

// The keys that work on the picture as a still one: a playing picture
// stops on the frame shown first.
bool WorksOnStillPicture(std::uint8_t key) { return key == 'E' || key == 'Z' || key == '8' || key == 'D'; }

void RunPictureLoop() {
  do {
    LastKey = NextPictureKey();
    if (TogglePause(LastKey)) continue;
    if (McgaMode && WorksOnStillPicture(UpCase(LastKey))) StopPlay();
    DispatchCommonKey(UpCase(LastKey));
    if (McgaMode) DispatchMcgaKey(UpCase(LastKey));
  } while (LastKey != pc::keys::kEscape);
  LeavePlay();
}

// Tells why the picture is not shown, under the rows drawn so far, and
// closes its file.
void AbortPicture(std::string_view reason) {
  pc::WriteText(reason);
  pc::WriteLineBreak();
  pc::WriteText("Display Aborted");
  pc::WriteLineBreak();
  pc::Wait(kMessageMs);
  pc::Close(GifFile);
}

// The file ended before its picture started: the message over what the
// information screen has so far, and the file closed.
void AbandonEndedFile() {
  ShowEndsEarly();
  pc::Close(GifFile);
}

// Without a copy of the picture, it is read from its file again as far as
// the file goes; false when the file no longer gives a picture.
bool ReadPictureAgain() {
  pc::SetTextBackground(kBlack);
  pc::ClearScreen();
  bool readable = OpenGifFile();
  if (readable) {
    readable = ReadGifHeader();
    DrawNameRows();
  }
  if (readable) {
    ReadColorTable();
    readable = ReadImageDescriptor() == ImageVerdict::Readable;
  }
  if (readable) {
    DrawSizeRows();
    DecodeImage();
  }
  pc::Close(GifFile);
  return readable;
}

// The file ended inside the picture's raster: the message in the text mode,
// then the picture as far as it came is shown again. False when it cannot
// be (the file no longer gives it), in the text mode.
bool ShowPictureCutShort() {
  const bool kept = McgaMode && HaveScreenSave;
  if (kept) {
    SaveScreen();
    pc::RestoreCrtMode();
  } else {
    pc::CloseGraph();
  }
  ShowEndsEarly();
  if (!kept) return ReadPictureAgain();
  RestorePicture();
  return true;
}

// One picture: chosen, opened, described, decoded and looked at.
void ShowOnePicture() {
  SetCursorVisible(false);
  if (!StartFileName.empty()) {
    FileName = StartFileName;
    StartFileName.clear();
  } else if (!SelectFile()) {
    EndProgram({});
  }
  if (!OpenGifFile()) EndProgram("File open error...");
  pc::SetTextBackground(kBlack);
  pc::ClearScreen();
  const bool signature_read = ReadGifHeader();
  DrawNameRows();
  if (!signature_read) {
    if (FileEndedEarly) {
      AbandonEndedFile();
    } else {
      AbortPicture("Invalid GIF Signature");
    }
    return;
  }
  ReadColorTable();
  if (ImageVerdict verdict = ReadImageDescriptor(); verdict == ImageVerdict::EndedEarly) {
    AbandonEndedFile();
    return;
  } else if (verdict != ImageVerdict::Readable) {
    AbortPicture(RefusalMessage(verdict));
    return;
  }
  DrawSizeRows();
  DrawInformationScreenRest();
  if (pc::ReadKey() == pc::keys::kEscape) {
    pc::Close(GifFile);
    return;
  }
  DecodeImage();
  // A picture that plays reads its frames as they are shown.
  if (!PicturePlays()) pc::Close(GifFile);
  if (FileEndedEarly && !ShowPictureCutShort()) return;
  if (McgaMode) {
    if (HaveScreenSave) SaveScreen();
    // The doubled picture of a frame is made when the play stops on it.
    if (QuickZoom && !PicturePlays()) BuildZoomBuffer();
    SoundFor(kReadyHertz, kReadyMs);
  }
  EightColors = false;
  BeginPlay();
  RunPictureLoop();
  QuickZoom = HaveZoomBuffers;
  pc::CloseGraph();
}

void ShowEndsEarly() {
  ShowFileMessage(kEndsEarlyStart, FileName, kEndsEarlyEnd);
  pc::Wait(kMessageMs);
}

void OpenAtStart(std::string_view name) { StartFileName = name; }

int RastronMain() {
  ResetProgramState();
  StartUp();
  for (;;) {
    ShowOnePicture();
    pc::ClearScreen();
  }
}

void ResetProgramState() {
  ResetSharedState();
  ResetGifState();
  ResetDecodeState();
  ResetPlaybackState();
  ResetSelectState();
  ResetPaletteState();
  ResetZoomState();
  ResetPlotState();
}

}  // namespace rastron
