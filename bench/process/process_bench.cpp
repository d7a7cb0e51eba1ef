// Whole runs of the program, each beside a peer measured in the same run:
// headless start-up against an empty C++ program; showing a 2000x2000
// picture against giflib decoding it in a process of its own; the first
// terminal screen, whatever the terminal answers, against the empty
// program in the same terminal; and the window on a software rasteriser,
// processor time per palette key and peak memory, against the same window
// forced onto OpenGL.
#include <fcntl.h>
#include <gif_lib.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rastron::bench::Clock;
using rastron::bench::Cost;
using rastron::bench::Median;
using rastron::bench::Milliseconds;
using rastron::bench::PeakMib;
using rastron::bench::Pointers;
using rastron::bench::RunProcess;

// Runs of each measurement; the median counts.
constexpr int kRuns = 41;
// The palette keys typed at once into the window.
constexpr int kPaletteKeys = 300;

// The medians of two commands' wall times, run in turns.
std::pair<double, double> TimeInTurns(const std::function<Cost()>& ours, const std::function<Cost()>& peer) {
  std::vector<double> a, b;
  for (int i = 0; i < kRuns; ++i) {
    a.push_back(ours().wall_ms);
    b.push_back(peer().wall_ms);
  }
  return {Median(a), Median(b)};
}

// ---------------------------------------------------------------- pictures

// A 2000x2000 picture of 256 colours with smooth bands and edges.
void WriteLargeGif(const fs::path& path) {
  constexpr int kSide = 2000;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  std::array<GifColorType, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                                        static_cast<GifByteType>((i * 7) & 255)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
  std::vector<GifPixelType> line(kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      int dx = x - 1000, dy = y - 1000;
      line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(((dx * dx + dy * dy) / 4000 + x / 64) & 255);
    }
    EGifPutLine(gif, line.data(), kSide);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

// ---------------------------------------------------------------- terminal

// How a terminal answers the program's questions.
enum class Answers { All, DeviceAttributesOnly, Nothing };

// Starts argv on a new pseudo-terminal and answers its query as a terminal
// would; the time until text shows appears (the first screen), or -1.
double FirstScreenMs(const std::string& program, const fs::path& directory, Answers answers, const std::string& shows) {
  int master = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("RASTRON_FRONTEND", "terminal", 1);
    unsetenv("TMUX");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  std::string seen;
  double first = -1;
  bool answered = false;
  while (first < 0 && Milliseconds(Clock::now() - start) < 3000) {
    pollfd out{master, POLLIN, 0};
    if (poll(&out, 1, 50) <= 0) continue;
    std::array<char, 4096> chunk{};
    ssize_t n = read(master, chunk.data(), chunk.size());
    if (n <= 0) break;
    seen.append(chunk.data(), static_cast<std::size_t>(n));
    if (!answered && seen.find("\x1b[c") != std::string::npos) {
      answered = true;
      std::string reply = answers == Answers::All                    ? "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c"
                          : answers == Answers::DeviceAttributesOnly ? "\x1b[?62;22c"
                                                                     : "";
      if (!reply.empty() && write(master, reply.data(), reply.size()) < 0) break;
    }
    if (seen.find(shows) != std::string::npos) first = Milliseconds(Clock::now() - start);
  }
  // Escape ends the program; the rest of its output is read and dropped.
  if (write(master, "\x1b", 1) < 0) kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    pollfd out{master, POLLIN, 0};
    if (poll(&out, 1, 50) < 0) break;
    std::array<char, 4096> chunk{};
    if (read(master, chunk.data(), chunk.size()) <= 0) break;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  return first;
}

// ---------------------------------------------------------------- window

// Processor time of every thread of pid so far, in milliseconds.
double ProcessCpuMs(pid_t pid) {
  double total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0;
    stat >> ns;
    total += ns / 1e6;
  }
  return total;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An X server of this run's own; its display name, empty when none started.
std::string StartXServer(pid_t& server) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string wanted = ":" + std::to_string(200 + getpid() % 30000);
  std::vector<std::string> argv{"Xvfb",    wanted, "-noreset",     "-displayfd", "3",
                                "-screen", "0",    "1280x1024x24", "-nolisten",  "tcp"};
  if (posix_spawnp(&server, "Xvfb", &actions, nullptr, Pointers(argv).data(), environ) != 0) server = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::array<char, 16> number{};
  ssize_t n = server != 0 ? read(ends[0], number.data(), number.size() - 1) : -1;
  close(ends[0]);
  if (n <= 0) return {};
  std::string display = ":" + std::string(number.data(), static_cast<std::size_t>(n));
  while (!display.empty() && display.back() == '\n') display.pop_back();
  return display;
}

// What the window cost: processor time per palette key and peak memory.
struct WindowCost {
  double cpu_ms_per_key = -1;
  double peak_mib = 0;
};

// Opens the program's window on the first picture of directory, types the
// palette keys at once and measures until the window has drawn them all.
WindowCost MeasureWindow(const std::string& program, const fs::path& directory, const std::string& display,
                         const std::string& render_driver) {
  std::vector<std::string> settings{"DISPLAY=" + display, "RASTRON_FRONTEND=window", "SDL_AUDIODRIVER=dummy"};
  if (!render_driver.empty()) settings.push_back("SDL_RENDER_DRIVER=" + render_driver);
  std::vector<std::string> env = rastron::bench::EnvironmentWith(settings);
  std::vector<std::string> argv{program};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  WindowCost cost;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(env).data()) != 0)
    return cost;
  posix_spawn_file_actions_destroy(&actions);
  std::string xdotool = "DISPLAY=" + display + " xdotool ";
  std::string window = "$(DISPLAY=" + display + " xdotool search --sync --name '^RASTRON$' | head -n 1)";
  Sleep(1000);
  Shell(xdotool + "windowfocus --sync " + window + " key Return space");
  Sleep(1500);  // the picture is drawn and its tone sounded
  std::string keys(kPaletteKeys, 'p');
  double before = ProcessCpuMs(pid);
  Shell(xdotool + "type --delay 0 " + keys);
  // Done when a quarter of a second passes without work.
  double last = ProcessCpuMs(pid);
  for (int i = 0; i < 100; ++i) {
    Sleep(250);
    double now = ProcessCpuMs(pid);
    if (now - last < 1.0) break;
    last = now;
  }
  cost.cpu_ms_per_key = (last - before) / kPaletteKeys;
  cost.peak_mib = PeakMib(pid);
  Shell(xdotool + "key Escape Escape");
  Sleep(300);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  std::string build = argc > 1 ? argv[1] : RASTRON_BUILD_DIR;
  std::string program = build + "/rastron";
  std::string empty = build + "/bench/empty_program";
  std::string giflib = build + "/bench/giflib_decode";
  fs::path work = fs::temp_directory_path() / ("rastron-process-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "empty");
  fs::create_directories(work / "large");
  fs::create_directories(work / "sample");
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "RINGS.GIF", work / "sample" / "RINGS.GIF");
  WriteLargeGif(work / "large" / "LARGE.GIF");
  std::ofstream(work / "keys", std::ios::binary) << "\r ";

  auto [start_ms, empty_ms] =
      TimeInTurns([&] { return RunProcess({program}, {"RASTRON_FRONTEND=headless"}, work / "empty"); },
                  [&] { return RunProcess({empty}, {}, work / "empty"); });
  std::printf(
      "headless start-up to the no-files prompt: %.2f ms; empty C++ program %.2f ms; %.2f times "
      "(target: at most 2.5)\n",
      start_ms, empty_ms, start_ms / empty_ms);

  auto [show_ms, giflib_ms] = TimeInTurns(
      [&] { return RunProcess({program}, {"RASTRON_FRONTEND=headless"}, work / "large", (work / "keys").string()); },
      [&] {
        return RunProcess({giflib, (work / "large" / "LARGE.GIF").string()}, {}, work / "large");
      });
  std::printf(
      "2000x2000 picture, whole process: %.2f ms; giflib decoding it in its own process %.2f ms; "
      "%.2f times as fast (target: at least 4)\n",
      show_ms, giflib_ms, giflib_ms / show_ms);

  struct TerminalCase {
    const char* name;
    Answers answers;
  };
  const std::array<TerminalCase, 3> kTerminals{{
      {"answers everything", Answers::All},
      {"answers the device attributes only", Answers::DeviceAttributesOnly},
      {"answers nothing", Answers::Nothing},
  }};
  std::vector<double> peer;
  for (int i = 0; i < 11; ++i) {
    peer.push_back(RunProcess({empty}, {}, work / "sample").wall_ms);
  }
  for (const TerminalCase& c : kTerminals) {
    std::vector<double> times;
    for (int i = 0; i < 11; ++i) times.push_back(FirstScreenMs(program, work / "sample", c.answers, "Directory"));
    std::printf(
        "terminal that %s: first screen after %.1f ms (empty C++ program %.2f ms; target: within 30 ms "
        "where the terminal answers)\n",
        c.name, Median(times), Median(peer));
  }

  pid_t server = 0;
  std::string display = StartXServer(server);
  WindowCost software, opengl;
  if (!display.empty()) {
    software = MeasureWindow(program, work / "sample", display, "");
    opengl = MeasureWindow(program, work / "sample", display, "opengl");
  }
  if (software.cpu_ms_per_key <= 0 || opengl.cpu_ms_per_key <= 0) {
    std::printf("window: no X server or no window, not measured\n");
  } else {
    std::printf(
        "window on a software rasteriser: %.3f ms of processor time per palette key, peak %.1f MiB; "
        "forced onto OpenGL %.3f ms, %.1f MiB; %.1f and %.1f times less (target: at most 1 ms, 48 MiB)\n",
        software.cpu_ms_per_key, software.peak_mib, opengl.cpu_ms_per_key, opengl.peak_mib,
        opengl.cpu_ms_per_key / software.cpu_ms_per_key, opengl.peak_mib / software.peak_mib);
  }
  if (server != 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  fs::remove_all(work);
  return 0;
}
