// The SDL module loaded on demand: the window front-end, and the speaker of
// a front-end that draws without SDL, which loads it at the first tone.
#pragma once

#include <string>

#include "platform/frontends/module_abi.h"

namespace rastron::pc {

// The module, loaded on the first call; nothing, with the reason in why,
// when it cannot be found or loaded (SDL missing, say).
const FrontendModule* LoadSdlModule(std::string& why);

// Whether the speaker may sound: RASTRON_SOUND=off mutes it.
bool SoundWanted();

// The speaker through the module: the first tone loads it and opens the
// sound device, quietly; where either is missing the speaker stays silent.
void SetSpeakerOnDemand(int hertz);
void CloseSpeakerOnDemand();

}  // namespace rastron::pc
