// Decoding speed: each GIF file named on the command line (by default the
// test corpus) decoded onto the emulated display as the program does, and the
// same file with giflib, in turns; megapixels per second per file and overall
// (geometric mean), and the ratio to giflib. With RASTRON_FIT=1 pictures
// larger than the screen are reduced as they are decoded, as --fit does.
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gif/decode_image.h"
#include "gif/fit_reduction.h"
#include "gif/gif_reader.h"
#include "gif/lzw_decoder.h"
#include "platform/frontends/headless/silent.h"
#include "platform/machine.h"
#include "shell/main_loop.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each file is measured for about this long, in rounds of one decoding each.
constexpr double kSecondsPerFile = 0.3;
constexpr int kLeastRounds = 5;

using rastron::pc::SilentFrontend;

// The file being decoded and the time our decoding of it took.
std::string CurrentPath;
double OurSeconds = 0;

// From opening the file to the last pixel placed, as the program goes.
int DecodeAsTheProgramDoes() {
  using namespace rastron;
  pc::RegisterEgaVgaDriver();
  FileName = CurrentPath;
  Clock::time_point start = Clock::now();
  if (!OpenGifFile() || !ReadGifHeader()) return 1;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return 2;
  // DecodeImage step by step, the switch of the display's mode left out.
  BeginRaster();
  StartPixelCursor();
  Clock::duration before = Clock::now() - start;
  SetUpGraphics();
  start = Clock::now();
  DecodeRaster();
  pc::Close(GifFile);
  OurSeconds = std::chrono::duration<double>(before + (Clock::now() - start)).count();
  return 0;
}

double TimeOurs(SilentFrontend& frontend) {
  int code = rastron::pc::RunOpenedProgram(frontend, DecodeAsTheProgramDoes);
  return code == 0 ? OurSeconds : -1;
}

// giflib's first image, row by row into a raster, interlaced rows in place.
double TimeGiflib(const std::string& path, std::vector<GifPixelType>& raster) {
  constexpr std::array<int, 4> kFirstRow{0, 4, 2, 1};
  constexpr std::array<int, 4> kRowStep{8, 8, 4, 2};
  Clock::time_point start = Clock::now();
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  GifRecordType record;
  bool done = false;
  while (!done && DGifGetRecordType(gif, &record) == GIF_OK) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
      while (block != nullptr) DGifGetExtensionNext(gif, &block);
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      int width = gif->Image.Width, height = gif->Image.Height;
      raster.resize(static_cast<std::size_t>(width) * height);
      int passes = gif->Image.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        int first = passes == 1 ? 0 : kFirstRow[pass], step = passes == 1 ? 1 : kRowStep[pass];
        for (int y = first; y < height; y += step)
          DGifGetLine(gif, raster.data() + static_cast<std::size_t>(y) * width, width);
      }
      done = true;
    } else {
      break;
    }
  }
  DGifCloseFile(gif, &error);
  return done ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

std::vector<std::string> FilesToMeasure(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    fs::path corpus = fs::path(RASTRON_BUILD_DIR) / "gif-corpus";
    for (const auto& entry : fs::directory_iterator(corpus)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
  }
  return files;
}

// Pixels of the file's first image, from its descriptor as giflib reads it.
double MegapixelsOf(const std::string& path) {
  std::vector<GifPixelType> raster;
  if (TimeGiflib(path, raster) < 0) return 0;
  return static_cast<double>(raster.size()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const char* fit = std::getenv("RASTRON_FIT");
  rastron::FitLargePictures = fit != nullptr && std::string(fit) == "1";
  SilentFrontend frontend;
  std::vector<GifPixelType> raster;
  double log_ours = 0, log_giflib = 0;
  int measured = 0;
  std::printf("%-44s %10s %10s %8s\n", "file", "MP/s", "giflib", "ratio");
  for (const std::string& path : FilesToMeasure(argc, argv)) {
    double megapixels = MegapixelsOf(path);
    double best_ours = 1e9, best_giflib = 1e9, spent = 0;
    for (int round = 0; round < kLeastRounds || spent < kSecondsPerFile; ++round) {
      CurrentPath = path;
      double ours = TimeOurs(frontend);
      double theirs = TimeGiflib(path, raster);
      if (ours < 0 || theirs < 0 || megapixels == 0) break;
      best_ours = std::min(best_ours, ours);
      best_giflib = std::min(best_giflib, theirs);
      spent += ours + theirs;
    }
    if (best_ours >= 1e9 || best_giflib >= 1e9) {
      std::printf("%-44s not decoded\n", fs::path(path).filename().c_str());
      continue;
    }
    double ours = megapixels / best_ours, theirs = megapixels / best_giflib;
    std::printf("%-44s %10.1f %10.1f %7.2fx\n", fs::path(path).filename().c_str(), ours, theirs, ours / theirs);
    if (getenv("US")) std::printf("  %.2f us vs %.2f us\n", best_ours * 1e6, best_giflib * 1e6);
    log_ours += std::log(ours);
    log_giflib += std::log(theirs);
    ++measured;
  }
  if (measured == 0) return 1;
  double ours = std::exp(log_ours / measured), theirs = std::exp(log_giflib / measured);
  std::printf("%-44s %10.1f %10.1f %7.2fx\n", "overall (geometric mean)", ours, theirs, ours / theirs);
  std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  return 0;
}
