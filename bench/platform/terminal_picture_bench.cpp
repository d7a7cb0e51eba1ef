// The processor time of one 320x200 picture drawn for a terminal, beside
// chafa's command line drawing the same picture (a PNG file of it) at the
// same settings and size, each measured in turns in the same run: colour
// symbols in true colour, 256 and 16 colours, sixels and kitty graphics.
// Ours is the frame alone (rendering the display and encoding it); chafa's
// is its whole process, as a user runs it, and beside it the same less a run
// that draws a single pixel (its frame alone, near enough). timg's quarter
// blocks are measured beside the true colour symbols. Each side's output is
// checked for the frame it should hold.
#include <chafa.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/render.h"
#include "support/processes.h"

namespace rastron::pc {
namespace {

namespace fs = std::filesystem;
using bench::Median;
using bench::RunProcess;

// Runs of each side; the median counts.
constexpr int kRuns = 31;
// The picture fills 67 by 25 cells of 8 by 16 pixels: 536 by 400 pixels, the
// monitor's 4:3, which chafa also draws at when it cannot ask a terminal.
constexpr int kColumns = 67;
constexpr int kRows = 25;
const PictureArea kArea{0, 0, kColumns, kRows, 8, 16};

// A 256-colour picture with smooth areas and edges, like a scanned photo
// reduced to a palette, on the default colour registers.
std::unique_ptr<Display> MakeDisplay() {
  auto display = std::make_unique<Display>();
  display->mode = VideoMode::Mcga256;
  for (int y = 0; y < kMcgaHeight; ++y) {
    for (int x = 0; x < kMcgaWidth; ++x) {
      int smooth = 16 + ((x / 8 + y / 5) % 16) + 24 * ((x * x + y * y) / 9000 % 9);
      display->video_memory[static_cast<std::size_t>(y * kMcgaWidth + x)] = static_cast<std::uint8_t>(smooth);
    }
  }
  for (int i = 0; i < 256; ++i) {
    display->colour_registers[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i % 64);
    display->colour_registers[static_cast<std::size_t>(i * 3 + 1)] = static_cast<std::uint8_t>((i * 7) % 64);
    display->colour_registers[static_cast<std::size_t>(i * 3 + 2)] = static_cast<std::uint8_t>((i * 13) % 64);
  }
  return display;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Whether a frame's bytes hold a frame of that kind over the area: a symbol
// row for each row of cells (ours placed row by row, chafa's a line each), a
// whole sixel image, or a kitty image.
bool HoldsFrame(const std::string& bytes, GraphicsKind kind, bool ours) {
  if (kind == GraphicsKind::Sixel)
    return bytes.find("\x1bP") != std::string::npos && bytes.find("\x1b\\") != std::string::npos;
  if (kind == GraphicsKind::Kitty) return bytes.find("\x1b_G") != std::string::npos;
  std::size_t rows = ours ? Count(bytes, "H") : Count(bytes, "\n");
  return rows >= static_cast<std::size_t>(kRows) && bytes.find("\xe2\x96") != std::string::npos;
}

struct Case {
  const char* name;
  GraphicsKind kind;
  std::vector<std::string> chafa;  // chafa's settings for the same frame
};

// The first line a command prints.
std::string FirstLine(const std::string& command, const fs::path& work) {
  RunProcess({"sh", "-c", command}, {}, work, "/dev/null", (work / "version").string());
  std::string text = ReadAll(work / "version");
  return text.substr(0, text.find('\n'));
}

}  // namespace
}  // namespace rastron::pc

int main() {
  using namespace rastron::pc;
  fs::path work = fs::temp_directory_path() / ("rastron-terminal-picture-" + std::to_string(getpid()));
  fs::create_directories(work);
  auto display = MakeDisplay();
  auto image = std::make_unique<Image>();
  RenderDisplay(*display, *image);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image->width * image->height * 3));
  PackRgb(*image, rgb);
  WriteRgbPng(rgb, image->width, image->height, (work / "picture.png").string());
  std::vector<std::uint8_t> pixel{0x80, 0x40, 0x20};
  WriteRgbPng(pixel, 1, 1, (work / "pixel.png").string());
  std::printf("%s; %s\n", FirstLine("chafa --version", work).c_str(), FirstLine("timg --version 2>&1", work).c_str());

  const std::string size = std::to_string(kColumns) + "x" + std::to_string(kRows);
  // libchafa's work factor 0.1 is nearest chafa's --work 2 (0.125).
  const std::vector<std::string> common{"--size", size, "--stretch", "--threads", "1", "--work", "2"};
  const std::vector<std::string> symbols{"--format", "symbols", "--symbols", "block+space"};
  const Case kCases[] = {
      {"symbols, true colour", GraphicsKind::SymbolsTruecolor, {"--colors", "full"}},
      {"symbols, 256 colours", GraphicsKind::Symbols256, {"--colors", "240", "--color-extractor", "median"}},
      {"symbols, 16 colours", GraphicsKind::Symbols16, {"--colors", "16", "--color-extractor", "median"}},
      {"sixels", GraphicsKind::Sixel, {"--format", "sixels"}},
      {"kitty", GraphicsKind::Kitty, {"--format", "kitty"}},
  };
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  std::string out;
  for (const Case& c : kCases) {
    std::vector<std::string> args{"chafa"};
    args.insert(args.end(), common.begin(), common.end());
    if (IsSymbols(c.kind)) args.insert(args.end(), symbols.begin(), symbols.end());
    args.insert(args.end(), c.chafa.begin(), c.chafa.end());
    std::vector<std::string> on_picture = args, on_pixel = args;
    on_picture.push_back("picture.png");
    on_pixel.push_back("pixel.png");
    on_pixel[2] = "1x1";
    std::vector<double> ours, chafa, chafa_pixel, timg;
    bool checked = true;
    std::size_t our_bytes = 0, chafa_bytes = 0;
    for (int i = 0; i < kRuns; ++i) {
      double start = ThreadCpuMs();
      out.clear();
      RenderDisplay(*display, *image);
      EncodePicture(*image, c.kind, kArea, info, out);
      ours.push_back(ThreadCpuMs() - start);
      checked &= HoldsFrame(out, c.kind, true);
      our_bytes = out.size();
      chafa.push_back(RunProcess(on_picture, {}, work, "/dev/null", (work / "chafa.out").string()).cpu_ms);
      std::string theirs = ReadAll(work / "chafa.out");
      checked &= HoldsFrame(theirs, c.kind, false);
      chafa_bytes = theirs.size();
      chafa_pixel.push_back(RunProcess(on_pixel, {}, work).cpu_ms);
      if (c.kind == GraphicsKind::SymbolsTruecolor) {
        timg.push_back(RunProcess({"timg", "-g" + size, "-pq", "--threads=1", "picture.png"}, {"TERM=xterm-256color"},
                                  work, "/dev/null", (work / "timg.out").string())
                           .cpu_ms);
        checked &= ReadAll(work / "timg.out").find("\xe2\x96") != std::string::npos;
      }
    }
    double our_ms = Median(ours), chafa_ms = Median(chafa), frame_ms = chafa_ms - Median(chafa_pixel);
    std::printf(
        "%s, 320x200 into %dx%d cells: %.2f ms of processor time, %zu bytes; chafa's command line %.2f ms "
        "(%.2f times ours%s), %zu bytes; chafa less its one-pixel run %.2f ms (%.2f times ours)%s\n",
        c.name, kColumns, kRows, our_ms, our_bytes, chafa_ms, chafa_ms / our_ms,
        IsSymbols(c.kind) ? "; target: at least 2" : "", chafa_bytes, frame_ms, frame_ms / our_ms,
        checked ? "" : "; AN OUTPUT HELD NO FRAME");
    if (!timg.empty()) {
      std::printf("  timg's quarter blocks: %.2f ms (%.2f times ours)\n", Median(timg), Median(timg) / our_ms);
    }
  }
  chafa_term_info_unref(info);
  fs::remove_all(work);
  return 0;
}
