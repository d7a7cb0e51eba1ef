// Fuzz target: any bytes as a GIF file, read and decoded onto the emulated
// display as the program does once the information screen is left.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "platform/frontends/headless/silent.h"
#include "platform/machine.h"
#include "shell/main_loop.h"
#include "state/state.h"

namespace {

using rastron::pc::SilentFrontend;

// Where the fuzzed file is written.
std::string PicturePath;

int ReadAndDecode() {
  using namespace rastron;
  ResetProgramState();
  pc::RegisterEgaVgaDriver();
  FileName = PicturePath;
  if (!OpenGifFile()) return 1;
  if (ReadGifHeader()) {
    ReadColorTable();
    if (ReadImageDescriptor() == ImageVerdict::Readable) DecodeImage();
  }
  pc::Close(GifFile);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (PicturePath.empty()) PicturePath = "/tmp/rastron-fuzz-" + std::to_string(getpid()) + ".gif";
  std::FILE* file = std::fopen(PicturePath.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  SilentFrontend frontend;
  // Half the inputs have large pictures reduced to the screen (--fit).
  rastron::FitLargePictures = size % 2 == 1;
  rastron::pc::RunOpenedProgram(frontend, ReadAndDecode);
  // A run-time error ends the run with the file still open.
  rastron::pc::Close(rastron::GifFile);
  return 0;
}
