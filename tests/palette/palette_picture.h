// A picture on the screen for the palette tests: a colour table with its
// marker colours, the 256-colour or a 16-colour mode with the palette loaded,
// and the screen copy taken.
#pragma once

#include <cstdint>

#include "support/program_test.h"
#include "support/screen_picture.h"

namespace rastron::testing {

// A fixture whose pictures start as a 16-colour picture in the 256-colour
// mode with a screen copy and distinct colours; tests change picture_ as
// they need before the run.
class PalettePictureTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    picture_.pixel = [this](int x, int y) { return PicturePixelAt(x, y); };
  }

  // The pixel of the test picture at (x, y): one of the picture's colours.
  std::uint8_t PicturePixelAt(int x, int y) const {
    return static_cast<std::uint8_t>((x / 3 + y) % picture_.colour_count);
  }

  // The picture on the screen as the main loop leaves it.
  void ShowPalettePicture() const { ShowScreenPicture(picture_); }

  ScreenPicture picture_;
};

}  // namespace rastron::testing
