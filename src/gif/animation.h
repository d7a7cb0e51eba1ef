// The frames of an animated picture: which frame is the picture, and the
// play from frame to frame.
#pragma once

#include "gif/gif_reader.h"

namespace rastron {

// Pictures with more than one frame play (the --animate option and
// RASTRON_ANIMATE=1).
extern bool AnimateFrames;
// The frame shown as the picture, counted from 0 (the --frame option); -1
// for the first image as it stands, at the screen's top-left corner.
extern int WantedFrame;
// The picture is composed from its frames on the logical screen.
extern bool ComposedPicture;
// The frames of the file, counted when frames are asked for.
extern int FrameCount;

// For the image ReadImageDescriptor has just read: whether the picture is
// composed from frames, and if so the picture's size as its logical screen
// (ImageLeft, ImageTop, ImageWidth, ImageHeight, Interlaced and McgaMode set
// for it). NoSuchFrame when the frame asked for is not in the file, or
// cannot be composed on a screen of the 256-colour mode.
ImageVerdict PrepareComposition();
// Puts the composed picture on the screen: frames 0 to the one asked for.
void DecodeComposedPicture();
// The frame shown is the last there is, and the file ends early inside it
// or after it.
bool AtFilesEnd();
// Puts the frame shown on the screen again, composed from the first frame
// on (the file read again), for a screen that has lost it.
void ComposeShownFrameAgain();
// The composed picture has frames to play.
bool PicturePlays();
// How long the frame shown stays before the next, in milliseconds: its delay,
// with 0 and 1 hundredths taken as 10.
int FrameDelayMs();
// Shows the next frame, after the last the first again while the loop count
// allows; false, the frame shown left as it is, when the play is over.
bool ShowNextFrame();

// Puts the play's state back to its start, the options apart (tests).
void ResetAnimationState();

}  // namespace rastron
