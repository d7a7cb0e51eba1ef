// The play of an animated picture in the picture loop: each frame shown on
// time while keys are awaited, the pause, and the stop on the frame shown.
//
// Frames are due one after the other at the file's delays from when the
// first was shown. A key is awaited until the next frame is due, never
// longer; a frame that is late is composed without being shown, so that the
// screen catches up with the file's clock instead of falling behind it.
#include "shell/playback.h"

#include <algorithm>

#include "gif/animation.h"
#include "platform/pc.h"
#include "screen/display.h"
#include "shell/main_loop.h"
#include "state/state.h"
#include "zoom/quick_zoom.h"

namespace rastron {

bool PlayGoesOn = false;
bool PlayPaused = false;

namespace {

// When the next frame is due on the PC's clock, and, while paused, how long
// the frame shown had still to stay.
std::int64_t NextFrameDue = 0;
std::int64_t PausedRemaining = 0;
// Behind the file's clock by more than this, the play takes up the file's
// pace from now on rather than racing to make up the time.
constexpr std::int64_t kLongestCatchUpMs = 1000;

// The play has told that its file ends early.
bool EndToldOf = false;

// The play has come to where its file ends early: the message, once, in the
// text mode, then the frame shown as the palette keys left it, and the play
// goes on from it over the frames there are.
void TellOfFilesEnd() {
  EndToldOf = true;
  const PaletteTable shown = Palette;
  if (HaveScreenSave) SaveScreen();
  pc::RestoreCrtMode();
  ShowEndsEarly();
  if (HaveScreenSave) {
    RestorePicture();
  } else {
    ComposeShownFrameAgain();
  }
  Palette = shown;
  LoadPalette();
  NextFrameDue = pc::Clock() + FrameDelayMs();
}

// The frame after the one shown, due a delay after it.
void AdvanceFrame() {
  if (!ShowNextFrame()) {
    StopPlay();
    return;
  }
  if (AtFilesEnd() && !EndToldOf) {
    TellOfFilesEnd();
    return;
  }
  NextFrameDue += FrameDelayMs();
  const std::int64_t now = pc::Clock();
  if (now - NextFrameDue > kLongestCatchUpMs) NextFrameDue = now;
}

}  // namespace

void BeginPlay() {
  PlayGoesOn = PicturePlays();
  PlayPaused = false;
  // A picture that starts on a frame the file cuts short has told so already.
  EndToldOf = FileEndedEarly;
  if (!PlayGoesOn) return;
  NextFrameDue = pc::Clock() + FrameDelayMs();
}

std::uint8_t NextPictureKey() {
  while (PlayGoesOn && !PlayPaused && !pc::AwaitKey(NextFrameDue)) AdvanceFrame();
  return pc::ReadKey();
}

bool TogglePause(std::uint8_t key) {
  if (key != kPauseKey || !PlayGoesOn) return false;
  PlayPaused = !PlayPaused;
  if (PlayPaused) {
    PausedRemaining = std::max<std::int64_t>(NextFrameDue - pc::Clock(), 0);
  } else {
    NextFrameDue = pc::Clock() + PausedRemaining;
  }
  return true;
}

void StopPlay() {
  if (!PlayGoesOn) return;
  PlayGoesOn = false;
  PlayPaused = false;
  pc::Close(GifFile);
  if (HaveScreenSave) SaveScreen();
  if (QuickZoom) BuildZoomBuffer();
}

void LeavePlay() {
  PlayGoesOn = false;
  PlayPaused = false;
  pc::Close(GifFile);
}

void ResetPlaybackState() {
  PlayGoesOn = false;
  PlayPaused = false;
  NextFrameDue = 0;
  PausedRemaining = 0;
  EndToldOf = false;
}

}  // namespace rastron
