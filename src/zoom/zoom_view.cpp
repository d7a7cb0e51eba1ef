// The zoom viewer (not built yet).
#include "zoom/zoom_view.h"

namespace rastron {

void ZoomView() {}

}  // namespace rastron
