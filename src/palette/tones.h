// The speaker sounds of the palette keys.
#pragma once

#include "platform/pc.h"

namespace rastron {

// Sounds the speaker at hertz for milliseconds, then silences it.
inline void SoundFor(int hertz, int milliseconds) {
  pc::ToneOn(hertz);
  pc::Wait(milliseconds);
  pc::ToneOff();
}

}  // namespace rastron
