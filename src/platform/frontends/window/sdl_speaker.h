// The PC speaker through SDL audio: square waves that begin and end at the
// moments they are switched, whatever the audio buffer's size.
#pragma once

#include <string_view>

namespace rastron::pc {

// Opens SDL's audio subsystem alone; false (and silence from then on) where
// there is no audio device or RASTRON_SOUND=off mutes the speaker.
bool OpenSpeaker();
// Opens it as OpenSpeaker does, on a thread of its own, once until the
// speaker is closed: the sound servers' libraries load while the window
// shows its first frames, and the first tone, or the speaker's closing,
// waits for it to be done. A tone before it starts the opening itself.
void StartOpeningSpeaker();
// A square wave of hertz from now on, or silence for 0.
void SetSpeaker(int hertz);
void CloseSpeaker();

// Whether ALSA has anywhere to play: a card's sound device, or a
// configuration that can lead its default device elsewhere (a sound
// server's plugin, the system's or the user's own, ALSA_CONFIG_PATH). The
// system's places are looked for below root, the user's from HOME and
// XDG_CONFIG_HOME.
bool AlsaCanPlay(std::string_view root = {});

}  // namespace rastron::pc
