// The zoom viewer: the picture enlarged 2 to 16 times.
#pragma once

namespace rastron {

void ZoomView();

}  // namespace rastron
