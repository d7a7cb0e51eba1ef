// The palette editor (not built yet).
#include "palette/editor.h"

namespace rastron {

void EditPalette() {}

}  // namespace rastron
