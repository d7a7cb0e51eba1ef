// The SDL module loaded on demand: the window front-end, and the speaker of
// a front-end that draws without SDL, which loads it beside its first screen.
#pragma once

#include <string>

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The module, loaded on the first call; nothing, with the reason in why,
// when it cannot be found or loaded (SDL missing, say).
const FrontendModule* LoadSdlModule(std::string& why);

// Whether the speaker may sound: RASTRON_SOUND=off mutes it.
bool SoundWanted();

// The speaker through the module. Loading it and opening the sound device
// (quietly; where either is missing the speaker stays silent) is done on a
// thread of its own, so that it stands in no picture's way:
// PrepareSpeakerOnDemand starts it (unless RASTRON_SOUND=off), as does the
// first tone if nothing did before. A tone switched on before the device is
// open sounds from the moment it is and ends when the program ends it; the
// closing waits for the thread. SpeakerUntried: nothing started it yet.
void PrepareSpeakerOnDemand();
bool SpeakerUntried();
void SetSpeakerOnDemand(int hertz);
void CloseSpeakerOnDemand();

}  // namespace rastron::pc
