// Setting up the picture's graphics mode (the raster decoder is not in yet).
#include "gif/decode_image.h"

#include "platform/pc.h"
#include "screen/display.h"
#include "shell/state.h"

namespace rastron {

void DecodeImage() {
  int driver = pc::kDetect;
  int mode = 1;
  pc::InitGraph(driver, mode, "");
  if (pc::GraphResult() != pc::kGrOk || driver != pc::kVgaDriver) {
    pc::GotoXY(1, 25);
    pc::SetTextColor(12);
    pc::WriteText("Graphics Error... VGA card is required to view GIF graphics.");
    pc::SetTextColor(15);
    pc::Exit(1);
  }
  pc::SetGraphMode(ImageHeight > 350 ? 2 : 1);
  if (McgaMode) SetVideoMode(pc::kMcgaVideoMode);
  LoadPalette();
  pc::SetBkColor(BackgroundIndex);
}

void PlacePixel(std::uint8_t /*colour*/) {}

void ResetDecodeState() {}

}  // namespace rastron
