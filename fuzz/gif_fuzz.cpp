// Fuzz target: any bytes as a GIF file, read and decoded onto the emulated
// display as the program does once the information screen is left; some of
// them as animations, their frames composed one after another as they play.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "gif/animation.h"
#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "platform/frontends/headless/silent.h"
#include "platform/machine.h"
#include "shell/main_loop.h"
#include "state/state.h"

namespace {

using rastron::pc::SilentFrontend;

// The fuzzed file lives in memory, in a file of this process's own that no
// other name leads to and that ends with the process; the program opens it
// by its descriptor's name.
int PictureFile = -1;
// The most frames an animation plays after its first.
constexpr int kFramesPlayed = 64;
std::string PicturePath;

// Puts the input into the picture file, which it replaces whole; false when
// it cannot.
bool HoldPicture(const std::uint8_t* data, std::size_t size) {
  if (PictureFile < 0) {
    PictureFile = memfd_create("rastron-fuzz.gif", MFD_CLOEXEC);
    if (PictureFile < 0) return false;
    PicturePath = "/proc/self/fd/" + std::to_string(PictureFile);
  }
  if (ftruncate(PictureFile, 0) != 0) return false;
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = pwrite(PictureFile, data + done, size - done, static_cast<off_t>(done));
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

int ReadAndDecode() {
  using namespace rastron;
  ResetProgramState();
  pc::RegisterEgaVgaDriver();
  FileName = PicturePath;
  if (!OpenGifFile()) return 1;
  if (ReadGifHeader()) {
    ReadColorTable();
    if (ReadImageDescriptor() == ImageVerdict::Readable) DecodeImage();
    for (int i = 0; i < kFramesPlayed && PicturePlays() && ShowNextFrame(); ++i) {
    }
  }
  pc::Close(GifFile);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!HoldPicture(data, size)) return 0;
  SilentFrontend frontend;
  // Half the inputs have large pictures reduced to the screen (--fit).
  rastron::FitLargePictures = size % 2 == 1;
  // A third are played as animations, and a fifth show their third frame.
  rastron::AnimateFrames = size % 3 == 0;
  rastron::WantedFrame = size % 5 == 0 ? 2 : -1;
  rastron::pc::RunOpenedProgram(frontend, ReadAndDecode);
  // A run-time error ends the run with the file still open.
  rastron::pc::Close(rastron::GifFile);
  return 0;
}
