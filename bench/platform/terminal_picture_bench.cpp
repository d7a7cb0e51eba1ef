// The cost of drawing one 320x200 picture in a terminal, in each way a
// terminal can show it: time per frame, processor time per frame with every
// thread counted (the "cpu_ms" counter), and bytes sent per frame (the
// "bytes" counter). The peer is the renderer alone, which every way pays;
// "cpu_ratio" is a way's processor time over the peer's.
#include <benchmark/benchmark.h>
#include <chafa.h>

#include <ctime>
#include <memory>
#include <string>

#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/render.h"

namespace rastron::pc {
namespace {

// A 256-colour picture with smooth areas and edges, like a scanned photo
// reduced to a palette, on the default colour registers.
std::unique_ptr<Display> MakeDisplay(bool noise) {
  auto display = std::make_unique<Display>();
  display->mode = VideoMode::Mcga256;
  unsigned seed = 1;
  for (int y = 0; y < kMcgaHeight; ++y) {
    for (int x = 0; x < kMcgaWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      int smooth = 16 + ((x / 8 + y / 5) % 16) + 24 * ((x * x + y * y) / 9000 % 9);
      display->video_memory[static_cast<std::size_t>(y * kMcgaWidth + x)] =
          static_cast<std::uint8_t>(noise ? (seed >> 16) : smooth);
    }
  }
  for (int i = 0; i < 256; ++i) {
    display->colour_registers[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i % 64);
    display->colour_registers[static_cast<std::size_t>(i * 3 + 1)] = static_cast<std::uint8_t>((i * 7) % 64);
    display->colour_registers[static_cast<std::size_t>(i * 3 + 2)] = static_cast<std::uint8_t>((i * 13) % 64);
  }
  return display;
}

// The picture as it fills a 177 by 50 terminal of 10 by 20 pixel cells:
// 133 by 50 cells.
const PictureArea kArea = FitPicture(177, 50, 10, 20);

// Processor time of the whole process, all threads, in milliseconds.
double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The peer's processor time per frame, once measured.
double RenderCpuMs = 0;

// Sets the cpu_ms counter, and cpu_ratio against the renderer alone.
void CountCpu(benchmark::State& state, double start_ms) {
  double per_frame = (ProcessCpuMs() - start_ms) / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = per_frame;
  if (RenderCpuMs > 0) state.counters["cpu_ratio"] = per_frame / RenderCpuMs;
}

void RenderOnly(benchmark::State& state) {
  auto display = MakeDisplay(false);
  auto image = std::make_unique<Image>();
  double start = ProcessCpuMs();
  for (auto _ : state) {
    RenderDisplay(*display, *image);
    benchmark::DoNotOptimize(image->pixels[0]);
  }
  RenderCpuMs = (ProcessCpuMs() - start) / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = RenderCpuMs;
}

void Frame(benchmark::State& state, GraphicsKind kind, bool noise) {
  auto display = MakeDisplay(noise);
  auto image = std::make_unique<Image>();
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  std::string out;
  out.reserve(1 << 23);
  std::size_t bytes = 0;
  double start = ProcessCpuMs();
  for (auto _ : state) {
    out.clear();
    RenderDisplay(*display, *image);
    EncodePicture(*image, kind, kArea, info, out);
    bytes = out.size();
  }
  CountCpu(state, start);
  chafa_term_info_unref(info);
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(RenderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, kitty, GraphicsKind::Kitty, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, kitty_noise, GraphicsKind::Kitty, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, sixel, GraphicsKind::Sixel, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, iterm2, GraphicsKind::Iterm2, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, symbols_truecolor, GraphicsKind::SymbolsTruecolor, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, symbols_256, GraphicsKind::Symbols256, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, symbols_16, GraphicsKind::Symbols16, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rastron::pc

BENCHMARK_MAIN();
