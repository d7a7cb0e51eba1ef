// The play of an animated picture in the picture loop: each frame shown on
// time while keys are awaited, the pause, and the stop on the frame shown.
#pragma once

#include <cstdint>

namespace rastron {

// The key that pauses and resumes the play.
constexpr std::uint8_t kPauseKey = ' ';

// The picture plays: its frames follow each other, paused or not.
extern bool PlayGoesOn;
// The play is paused on the frame shown.
extern bool PlayPaused;

// Starts the play of the picture just decoded, when it has frames to play;
// its first frame is on the screen from now on.
void BeginPlay();
// The next key of the picture loop; while the picture plays, frames are
// shown on time until a key comes, and the play may end meanwhile.
std::uint8_t NextPictureKey();
// Space pauses and resumes a playing picture; true when the key was that.
bool TogglePause(std::uint8_t key);
// Ends the play on the frame shown, which becomes the picture: its screen
// copy and doubled picture made as for a still picture. Nothing for a still
// picture.
void StopPlay();

// Ends the play as the picture is left, its file closed.
void LeavePlay();

void ResetPlaybackState();

}  // namespace rastron
