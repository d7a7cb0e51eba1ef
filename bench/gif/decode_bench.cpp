// Decoding speed beside other decoders, file by file: each GIF file named on
// the command line (by default the test corpus and pictures this benchmark
// makes: large flat drawings, a photo-like picture and a 16-colour drawing).
//
// Every decoder does the same work: from opening the file to the first
// image's colour indices in a whole raster (stb_image, which gives colours
// only, writes them as RGBA). Each output is checked against giflib's raster
// before anything is timed, and a decoder whose output differs is left out
// for that file. The decoders run in turns, round after round, in a new
// order each round, and the medians of their rounds count; the ratios are
// those medians.
//
// Apart from that, the program's own path is timed: the picture onto the
// emulated screen as the program shows it, where rows and columns that the
// screen does not show are not drawn. That figure is labelled and compared
// with the program's whole raster, not with the peers.
//
// With RASTRON_FIT=1 pictures larger than the screen are reduced as they are
// decoded on the program's own path, as --fit does.
#include <gif_lib.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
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

#ifdef RASTRON_WUFFS_SOURCE
#include RASTRON_WUFFS_SOURCE
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each file is measured in at least this many rounds, and for about this long.
constexpr int kLeastRounds = 15;
constexpr double kSecondsPerFile = 1.0;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---------------------------------------------------------------- the reference

// What giflib makes of a file's first image: the judge of every output.
struct Reference {
  int width = 0, height = 0;
  int left = 0, top = 0;
  int transparent = -1;
  std::vector<std::uint8_t> indices;
  // The image's colours, three bytes each.
  std::vector<std::uint8_t> colours;
};

Reference ReferenceOf(const std::string& path) {
  Reference r;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return r;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    r.width = image.ImageDesc.Width, r.height = image.ImageDesc.Height;
    r.left = image.ImageDesc.Left, r.top = image.ImageDesc.Top;
    r.indices.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(r.width) * r.height);
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
      r.colours.insert(r.colours.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) r.transparent = control.TransparentColor;
  }
  DGifCloseFile(gif, &error);
  return r;
}

// ---------------------------------------------------------------- the decoders

// The file being decoded, the raster our decoding fills and the time it took.
std::string CurrentPath;
std::vector<std::uint8_t> OurRaster;
double OurSeconds = 0;

// From opening the file to the last pixel in the whole raster, the program's
// state reset first as at its start.
int DecodeIntoRaster() {
  using namespace rastron;
  ResetProgramState();
  FileName = CurrentPath;
  Clock::time_point start = Clock::now();
  if (!OpenGifFile() || !ReadGifHeader()) return 1;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return 2;
  auto size = static_cast<std::size_t>(ImageWidth) * static_cast<std::size_t>(ImageHeight);
  if (OurRaster.size() != size) return 3;
  BeginRaster();
  StartPixelCursor();
  SetRasterSink(OurRaster);
  DecodeRaster();
  pc::Close(GifFile);
  OurSeconds = SecondsSince(start);
  return 0;
}

// From opening the file to the last pixel placed, as the program goes, the
// switch of the display's mode left out; into the whole raster instead when
// into_raster is set, the display's mode switched all the same, so that the
// two differ in the placing of the pixels only.
int DecodeAfterModeSwitch(bool into_raster) {
  using namespace rastron;
  ResetProgramState();
  pc::RegisterEgaVgaDriver();
  FileName = CurrentPath;
  Clock::time_point start = Clock::now();
  if (!OpenGifFile() || !ReadGifHeader()) return 1;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return 2;
  BeginRaster();
  StartPixelCursor();
  Clock::duration before = Clock::now() - start;
  SetUpGraphics();
  if (into_raster) SetRasterSink(OurRaster);
  start = Clock::now();
  DecodeRaster();
  pc::Close(GifFile);
  OurSeconds = std::chrono::duration<double>(before + (Clock::now() - start)).count();
  return 0;
}

int DecodeOntoScreen() { return DecodeAfterModeSwitch(false); }
int DecodeIntoRasterAfterModeSwitch() { return DecodeAfterModeSwitch(true); }

rastron::pc::SilentFrontend Frontend;

double TimeOurs(int (*body)()) {
  int code = rastron::pc::RunOpenedProgram(Frontend, body);
  return code == 0 ? OurSeconds : -1;
}

// giflib's first image, row by row into a raster, interlaced rows in place.
std::vector<GifPixelType> GiflibRaster;

double TimeGiflib(const std::string& path) {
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
      GiflibRaster.resize(static_cast<std::size_t>(width) * height);
      int passes = gif->Image.Interlace ? 4 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        int first = passes == 1 ? 0 : kFirstRow[pass], step = passes == 1 ? 1 : kRowStep[pass];
        for (int y = first; y < height; y += step)
          DGifGetLine(gif, GiflibRaster.data() + static_cast<std::size_t>(y) * width, width);
      }
      done = true;
    } else {
      break;
    }
  }
  DGifCloseFile(gif, &error);
  return done ? SecondsSince(start) : -1;
}

// The whole file in memory, for the decoders that read from memory; reading
// it is part of their time. The buffer is kept from run to run.
std::vector<std::uint8_t> FileBytes;

bool ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  FileBytes.resize(static_cast<std::size_t>(size));
  bool read = std::fread(FileBytes.data(), 1, FileBytes.size(), file) == FileBytes.size();
  std::fclose(file);
  return read;
}

// stb_image's first image, as RGBA colours of the whole screen.
std::vector<std::uint8_t> StbColours;
int StbWidth = 0, StbHeight = 0;

double TimeStb(const std::string& path) {
  Clock::time_point start = Clock::now();
  if (!ReadWholeFile(path)) return -1;
  int channels = 0;
  stbi_uc* colours =
      stbi_load_from_memory(FileBytes.data(), static_cast<int>(FileBytes.size()), &StbWidth, &StbHeight, &channels, 4);
  if (colours == nullptr) return -1;
  double seconds = SecondsSince(start);
  StbColours.assign(colours, colours + static_cast<std::size_t>(StbWidth) * StbHeight * 4);
  stbi_image_free(colours);
  return seconds;
}

#ifdef RASTRON_WUFFS_SOURCE
// Wuffs' first frame, as colour indices of the whole screen.
std::vector<std::uint8_t> WuffsRaster;
std::array<std::uint8_t, WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH> WuffsPalette{};
std::vector<std::uint8_t> WuffsWork;
// Made once; each run initializes it afresh.
wuffs_gif__decoder* const WuffsDecoder = wuffs_gif__decoder__alloc();
int WuffsWidth = 0;
wuffs_base__rect_ie_u32 WuffsBounds{};

double TimeWuffs(const std::string& path) {
  Clock::time_point start = Clock::now();
  if (!ReadWholeFile(path)) return -1;
  wuffs_base__status status = wuffs_gif__decoder__initialize(WuffsDecoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                                             WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
  if (status.repr != nullptr) return -1;
  wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader(FileBytes.data(), FileBytes.size(), true);
  wuffs_base__image_config image{};
  if (wuffs_gif__decoder__decode_image_config(WuffsDecoder, &image, &source).repr != nullptr) return -1;
  std::uint32_t width = wuffs_base__pixel_config__width(&image.pixcfg);
  std::uint32_t height = wuffs_base__pixel_config__height(&image.pixcfg);
  wuffs_base__pixel_config__set(&image.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);
  WuffsRaster.resize(static_cast<std::size_t>(width) * height);
  WuffsWidth = static_cast<int>(width);
  wuffs_base__pixel_buffer pixels{};
  status = wuffs_base__pixel_buffer__set_interleaved(
      &pixels, &image.pixcfg, wuffs_base__make_table_u8(WuffsRaster.data(), width, height, width),
      wuffs_base__make_slice_u8(WuffsPalette.data(), WuffsPalette.size()));
  if (status.repr != nullptr) return -1;
  WuffsWork.resize(wuffs_gif__decoder__workbuf_len(WuffsDecoder).max_incl);
  wuffs_base__frame_config frame{};
  if (wuffs_gif__decoder__decode_frame_config(WuffsDecoder, &frame, &source).repr != nullptr) return -1;
  WuffsBounds = wuffs_base__frame_config__bounds(&frame);
  status = wuffs_gif__decoder__decode_frame(WuffsDecoder, &pixels, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                            wuffs_base__make_slice_u8(WuffsWork.data(), WuffsWork.size()), nullptr);
  if (status.repr != nullptr) return -1;
  return SecondsSince(start);
}
#endif

// ---------------------------------------------------------------- the checks

bool OursMatches(const Reference& r) { return OurRaster == r.indices; }
bool GiflibMatches(const Reference& r) { return GiflibRaster == r.indices; }

// stb_image's colours within the image are giflib's indices looked up in
// the image's colour table; transparent pixels are not compared.
bool StbMatches(const Reference& r) {
  if (r.left + r.width > StbWidth || r.top + r.height > StbHeight) return false;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      unsigned index = r.indices[static_cast<std::size_t>(y) * r.width + x];
      if (static_cast<int>(index) == r.transparent) continue;
      const std::uint8_t* got = &StbColours[(static_cast<std::size_t>(r.top + y) * StbWidth + r.left + x) * 4];
      if (3 * index + 2 >= r.colours.size() || !std::equal(got, got + 3, &r.colours[3 * index])) return false;
    }
  }
  return true;
}

#ifdef RASTRON_WUFFS_SOURCE
// Wuffs' indices within the frame are giflib's.
bool WuffsMatches(const Reference& r) {
  if (static_cast<int>(WuffsBounds.min_incl_x) != r.left || static_cast<int>(WuffsBounds.min_incl_y) != r.top)
    return false;
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* row = &WuffsRaster[static_cast<std::size_t>(r.top + y) * WuffsWidth + r.left];
    if (!std::equal(row, row + r.width, &r.indices[static_cast<std::size_t>(y) * r.width])) return false;
  }
  return true;
}
#endif

// ---------------------------------------------------------------- the pictures

// Colour indices row by row, written as a GIF file with giflib's encoder,
// interlaced or not; colours is the size of its colour table.
void WriteGif(const fs::path& path, int width, int height, int colours, bool interlaced,
              const std::vector<std::uint8_t>& indices) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  std::vector<GifColorType> table(static_cast<std::size_t>(colours));
  for (int i = 0; i < colours; ++i) {
    table[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i * 37), static_cast<GifByteType>(255 - i * 11),
                                          static_cast<GifByteType>(i * 73)};
  }
  ColorMapObject* map = GifMakeMapObject(colours, table.data());
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  constexpr std::array<int, 4> kFirstRow{0, 4, 2, 1};
  constexpr std::array<int, 4> kRowStep{8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    int first = interlaced ? kFirstRow[pass] : 0, step = interlaced ? kRowStep[pass] : 1;
    for (int y = first; y < height; y += step) {
      EGifPutLine(gif, const_cast<GifPixelType*>(&indices[static_cast<std::size_t>(y) * width]), width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

// A drawing: large areas of one colour each, rectangles and discs laid over
// one another on a plain ground.
std::vector<std::uint8_t> FlatDrawing(int width, int height, int colours, unsigned seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  std::mt19937 random(seed);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int shape = 0; shape < 40; ++shape) {
    int cx = below(width), cy = below(height), rx = width / 40 + below(width / 6), ry = height / 40 + below(height / 6);
    auto colour = static_cast<std::uint8_t>(1 + below(colours - 1));
    bool disc = shape % 2 == 1;
    for (int y = std::max(0, cy - ry); y < std::min(height, cy + ry); ++y) {
      double dy = static_cast<double>(y - cy) / ry;
      int half = disc ? static_cast<int>(rx * std::sqrt(std::max(0.0, 1 - dy * dy))) : rx;
      int from = std::max(0, cx - half), to = std::min(width, cx + half);
      if (from < to) std::fill_n(&pixels[static_cast<std::size_t>(y) * width + from], to - from, colour);
    }
  }
  return pixels;
}

// A photo-like picture: smooth shading with a little grain in every pixel.
std::vector<std::uint8_t> PhotoLike(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  std::mt19937 random(11);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double shade = 96 + 60 * std::sin(x / 170.0) * std::cos(y / 230.0) + 50.0 * x / width + 40.0 * y / height;
      int grain = static_cast<int>(random() % 7) - 3;
      pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(std::clamp(static_cast<int>(shade) + grain, 0, 255));
    }
  }
  return pixels;
}

// The benchmark's own pictures, made in directory; their paths.
std::vector<std::string> MakePictures(const fs::path& directory) {
  fs::create_directories(directory);
  struct Made {
    const char* name;
    int width, height, colours;
    bool flat, interlaced;
  };
  const Made kPictures[] = {
      {"flat_2000x2000.gif", 2000, 2000, 256, true, false},
      {"flat_4000x3000.gif", 4000, 3000, 256, true, false},
      {"flat_640x480_16colours.gif", 640, 480, 16, true, false},
      {"flat_640x480_16colours_interlaced.gif", 640, 480, 16, true, true},
      {"photo_2000x2000.gif", 2000, 2000, 256, false, false},
  };
  std::vector<std::string> paths;
  for (const Made& m : kPictures) {
    fs::path path = directory / m.name;
    WriteGif(path, m.width, m.height, m.colours, m.interlaced,
             m.flat ? FlatDrawing(m.width, m.height, m.colours, static_cast<unsigned>(m.width))
                    : PhotoLike(m.width, m.height));
    paths.push_back(path.string());
  }
  return paths;
}

std::vector<std::string> FilesToMeasure(int argc, char** argv, const fs::path& made) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    fs::path corpus = fs::path(RASTRON_BUILD_DIR) / "gif-corpus";
    if (fs::is_directory(corpus)) {
      for (const auto& entry : fs::directory_iterator(corpus)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> own = MakePictures(made);
    files.insert(files.end(), own.begin(), own.end());
  }
  return files;
}

// ---------------------------------------------------------------- measuring

// One decoder: its name, how one run is timed, and how its output is checked.
struct Decoder {
  const char* name;
  std::function<double(const std::string&)> time;
  std::function<bool(const Reference&)> matches;
};

std::vector<Decoder> Decoders() {
  std::vector<Decoder> all{
      {"program", [](const std::string&) { return TimeOurs(DecodeIntoRaster); }, OursMatches},
      {"giflib", TimeGiflib, GiflibMatches},
      {"stb_image", TimeStb, StbMatches},
  };
#ifdef RASTRON_WUFFS_SOURCE
  all.push_back({"Wuffs", TimeWuffs, WuffsMatches});
#endif
  return all;
}

// Running products of ratios, for their geometric means.
struct Mean {
  double log_sum = 0;
  int count = 0;
  void Add(double ratio) { log_sum += std::log(ratio), ++count; }
  double Value() const { return count > 0 ? std::exp(log_sum / count) : 0; }
};

void PrintVersions() {
  std::printf("giflib %d.%d.%d; stb_image %s (colours as RGBA); ", GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE,
              STB_IMAGE_VERSION);
#ifdef RASTRON_WUFFS_SOURCE
  std::printf("Wuffs %s (%s)\n", WUFFS_VERSION_STRING, RASTRON_WUFFS_SOURCE);
#else
  std::printf("Wuffs not measured (configure with -DRASTRON_WUFFS_SOURCE=path/to/wuffs-v0.3.c)\n");
#endif
  std::printf("medians of %d or more interleaved rounds per file; the ratios are the program's speed to each peer's\n",
              kLeastRounds);
}

}  // namespace

int main(int argc, char** argv) {
  const char* fit = std::getenv("RASTRON_FIT");
  rastron::FitLargePictures = fit != nullptr && std::string(fit) == "1";
  fs::path made = fs::temp_directory_path() / ("rastron-decode-bench-" + std::to_string(getpid()));
  std::vector<std::string> files = FilesToMeasure(argc, argv, made);
  std::vector<Decoder> decoders = Decoders();
  PrintVersions();
  std::printf("\nthe whole raster, megapixels per second\n%-40s %6s", "file", "MP");
  for (const Decoder& d : decoders) std::printf(" %9s", d.name);
  for (std::size_t k = 1; k < decoders.size(); ++k) std::printf(" %9s", ("/" + std::string(decoders[k].name)).c_str());
  std::printf("\n");
  std::vector<Mean> means(decoders.size());
  struct Shown {
    std::string name;
    double raster_ms, screen_ms;
  };
  std::vector<Shown> shown;
  for (const std::string& path : files) {
    std::string name = fs::path(path).filename().string();
    Reference reference = ReferenceOf(path);
    if (reference.indices.empty()) {
      std::printf("%-40s not decoded by giflib\n", name.c_str());
      continue;
    }
    CurrentPath = path;
    OurRaster.assign(reference.indices.size(), 0);
    std::vector<bool> valid(decoders.size());
    for (std::size_t k = 0; k < decoders.size(); ++k) {
      valid[k] = decoders[k].time(path) >= 0 && decoders[k].matches(reference);
    }
    if (!valid[0]) {
      std::printf("%-40s the program's raster differs from giflib's\n", name.c_str());
      continue;
    }
    std::vector<std::vector<double>> seconds(decoders.size());
    std::vector<double> screen, raster_after_switch;
    double spent = 0;
    // The decoders take their turns in a new order each round, so that none
    // always comes first or after the same one.
    std::vector<std::size_t> order(decoders.size() + 2);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 shuffler(5);
    for (int round = 0; round < kLeastRounds || spent < kSecondsPerFile; ++round) {
      std::shuffle(order.begin(), order.end(), shuffler);
      for (std::size_t k : order) {
        double s = 0;
        if (k == decoders.size()) {
          screen.push_back(s = TimeOurs(DecodeOntoScreen));
        } else if (k == decoders.size() + 1) {
          raster_after_switch.push_back(s = TimeOurs(DecodeIntoRasterAfterModeSwitch));
        } else if (valid[k]) {
          seconds[k].push_back(s = decoders[k].time(path));
        }
        spent += s;
      }
    }
    double megapixels = static_cast<double>(reference.indices.size()) / 1e6;
    std::printf("%-40s %6.2f", name.c_str(), megapixels);
    std::vector<double> medians(decoders.size(), 0);
    for (std::size_t k = 0; k < decoders.size(); ++k) {
      if (valid[k]) {
        medians[k] = Median(seconds[k]);
        std::printf(" %9.1f", megapixels / medians[k]);
      } else {
        std::printf(" %9s", "differs");
      }
    }
    for (std::size_t k = 1; k < decoders.size(); ++k) {
      if (valid[k]) {
        std::printf(" %8.2fx", medians[k] / medians[0]);
        means[k].Add(medians[k] / medians[0]);
      } else {
        std::printf(" %9s", "-");
      }
    }
    std::printf("\n");
    shown.push_back({name, Median(raster_after_switch) * 1e3, Median(screen) * 1e3});
  }
  std::printf("%-40s %6s %9s", "geometric mean", "", "");
  for (std::size_t k = 1; k < decoders.size(); ++k) std::printf(" %9s", "");
  for (std::size_t k = 1; k < decoders.size(); ++k) std::printf(" %8.2fx", means[k].Value());
  std::printf(
      "\n\nthe program's own path, onto the emulated screen (not drawn: what the screen does not show), beside the\n"
      "whole raster after the same switch of the display's mode\n");
  std::printf("%-40s %12s %12s %10s\n", "file", "raster ms", "screen ms", "screen/raster");
  for (const Shown& s : shown) {
    std::printf("%-40s %12.3f %12.3f %9.2fx\n", s.name.c_str(), s.raster_ms, s.screen_ms, s.screen_ms / s.raster_ms);
  }
  std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  fs::remove_all(made);
  return shown.empty() ? 1 : 0;
}
