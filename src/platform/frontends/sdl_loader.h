// The SDL module loaded on demand: the window front-end, and the speaker of
// a front-end that draws without SDL, which loads it at the first tone.
#pragma once

#include "platform/frontends/sdl_module.h"

namespace rastron::pc {

// The module, loaded on the first call; nothing when it cannot be found or
// loaded (SDL missing, say).
const SdlModule* LoadSdlModule();

// Whether the speaker may sound: RASTRON_SOUND=off mutes it.
bool SoundWanted();

// The speaker through the module: the first tone loads it and opens the
// sound device, quietly; where either is missing the speaker stays silent.
void SetSpeakerOnDemand(int hertz);
void CloseSpeakerOnDemand();

}  // namespace rastron::pc
