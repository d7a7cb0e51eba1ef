// The horizontally doubled copy of the 256-colour picture.
#pragma once

namespace rastron {

// Fills the doubled picture from the screen; a waiting key stops it and
// switches QuickZoom off.
void BuildZoomBuffer();

void ResetZoomState();

}  // namespace rastron
