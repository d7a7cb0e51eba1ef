// The doubled picture (not built yet).
#include "zoom/quick_zoom.h"

namespace rastron {

void BuildZoomBuffer() {}
void ResetZoomState() {}

}  // namespace rastron
