// The palette editor over the top rows of the 256-colour picture.
#pragma once

namespace rastron {

void EditPalette();

}  // namespace rastron
