// The frames of an animated picture: which frame is the picture, and the
// play from frame to frame. The file is read as the frames are shown, from
// the first frame's blocks again for every further round.
#include "gif/animation.h"

#include <algorithm>

#include "gif/compose_frame.h"
#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/lzw_decoder.h"
#include "gif/raster_input.h"
#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

bool AnimateFrames = false;
int WantedFrame = -1;
bool ComposedPicture = false;
int FrameCount = 0;

namespace {

// The largest picture side the shared state holds.
constexpr int kLargestSide = 32767;
// Delays of 0 and 1 hundredths are played as this many, as browsers do.
constexpr int kShortestDelay = 10;

// The logical screen the frames are composed on.
int CanvasWidth = 0;
int CanvasHeight = 0;
// The frame shown, counted from 0, and the rounds of all frames completed.
int ShownFrame = 0;
int RoundsPlayed = 0;
// The file ends inside its last frame counted, or in a block after it.
bool FramesEndEarly = false;

// Decodes the raster of the frame Frame describes into the layer and puts
// it onto the screen; GifFile is left at the block after the raster.
void DecodeFrame() {
  BeginRasterInput(0);
  BeginRaster();
  StartCursorOver(Frame.width, Frame.height, Frame.interlaced);
  BeginFrameLayer();
  LayerPlacing = true;
  DecodeRaster();
  LayerPlacing = false;
  FinishRasterInput();
  ComposeFrame();
}

// Whether another round of the frames is played: for ever without a loop
// count or with 0, else the count's rounds after the first.
bool AnotherRound() { return LoopCount <= 0 || RoundsPlayed <= LoopCount; }

// Back to the first frame's blocks, the whole picture given back to the
// background before it is drawn again.
bool StartRound() {
  if (!pc::SeekFile(GifFile, FirstFramePosition())) return false;
  ShownFrame = 0;
  return true;
}

}  // namespace

ImageVerdict PrepareComposition() {
  ComposedPicture = false;
  if (!AnimateFrames && WantedFrame < 0) return ImageVerdict::Readable;
  const FrameTally tally = CountFrames();
  FrameCount = tally.frames;
  FramesEndEarly = tally.ends_early;
  if (WantedFrame >= std::max(FrameCount, 1)) return ImageVerdict::NoSuchFrame;
  if (FrameCount < 2) return ImageVerdict::Readable;
  CanvasWidth = std::max(LogicalWidth, Frame.left + Frame.width);
  CanvasHeight = std::max(LogicalHeight, Frame.top + Frame.height);
  bool fits = CanvasWidth <= pc::kMcgaWidth && CanvasHeight <= pc::kMcgaHeight;
  if (CanvasWidth > kLargestSide || CanvasHeight > kLargestSide || (!fits && !FitLargePictures)) {
    // The frames need the 256-colour screen: without it only the first image is shown.
    return WantedFrame > 0 ? ImageVerdict::NoSuchFrame : ImageVerdict::Readable;
  }
  ComposedPicture = true;
  ImageLeft = ImageTop = 0;
  ImageWidth = static_cast<std::int16_t>(CanvasWidth);
  ImageHeight = static_cast<std::int16_t>(CanvasHeight);
  Interlaced = false;
  McgaMode = true;
  PictureReduced = false;
  if (!fits) BeginReduction(CanvasWidth, CanvasHeight);
  return ImageVerdict::Readable;
}

void DecodeComposedPicture() {
  SetUpGraphics();
  BeginComposition(CanvasWidth, CanvasHeight);
  DecodeFrame();
  ShownFrame = 0;
  RoundsPlayed = 0;
  while (ShownFrame < WantedFrame && ShowNextFrame()) {
  }
}

void ComposeShownFrameAgain() {
  const int shown = ShownFrame;
  SetUpGraphics();
  BeginComposition(CanvasWidth, CanvasHeight);
  ShownFrame = 0;
  if (!pc::SeekFile(GifFile, FirstFramePosition()) || ReadNextFrame() != ImageVerdict::Readable) return;
  DecodeFrame();
  while (ShownFrame < shown && ShowNextFrame()) {
  }
}

bool AtFilesEnd() { return FramesEndEarly && ShownFrame == FrameCount - 1; }

bool PicturePlays() { return ComposedPicture && AnimateFrames; }

int FrameDelayMs() { return 10 * (Frame.control.delay <= 1 ? kShortestDelay : Frame.control.delay); }

bool ShowNextFrame() {
  if (ShownFrame + 1 >= FrameCount) {
    ++RoundsPlayed;
    if (!AnotherRound() || !StartRound()) return false;
    RestartComposition();
  } else {
    ++ShownFrame;
  }
  if (ReadNextFrame() != ImageVerdict::Readable) return false;
  DecodeFrame();
  return true;
}

void ResetAnimationState() {
  ComposedPicture = false;
  FrameCount = 0;
  FramesEndEarly = false;
  CanvasWidth = CanvasHeight = 0;
  ShownFrame = 0;
  RoundsPlayed = 0;
  ResetCompositionState();
}

}  // namespace rastron
