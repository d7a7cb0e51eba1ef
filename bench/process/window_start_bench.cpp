// The window's start beside feh's on an X server of this run's own: the time
// from starting the program to the first frame on the screen, and the peak
// memory once the picture is shown in a 1280x960 window, medians of runs
// taken in turns.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rastron::bench::Clock;
using rastron::bench::Median;
using rastron::bench::Milliseconds;
using rastron::bench::PeakMib;
using rastron::bench::Pointers;

// Runs of each program; the median counts.
constexpr int kRuns = 15;
// The screen, and the window both programs open on it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;
// The longest a program may take to show its first frame.
constexpr double kGiveUpMs = 5000;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An X server with a black root window; its display name, empty when none
// started.
std::string StartXServer(pid_t& server) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-br", "-screen", "0", screen, "-nolisten", "tcp"};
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

// Whether anything but the black root window shows on the screen's middle row.
bool SomethingShows(Display* x) {
  XImage* row = XGetImage(x, DefaultRootWindow(x), 0, kScreenHeight / 2, kScreenWidth, 1, AllPlanes, ZPixmap);
  if (row == nullptr) return false;
  bool lit = false;
  for (int i = 0; i < kScreenWidth && !lit; ++i) lit = (XGetPixel(row, i, 0) & 0xFFFFFF) != 0;
  XDestroyImage(row);
  return lit;
}

// Types keys (xdotool's names) into the window called title.
void Type(const std::string& display, const std::string& title, const std::string& keys) {
  if (keys.empty()) return;
  std::string xdotool = "DISPLAY=" + display + " xdotool ";
  std::string window = "$(" + xdotool + "search --sync --name '^" + title + "$' | head -n 1)";
  std::system((xdotool + "windowfocus --sync " + window + " key " + keys).c_str());
}

struct Start {
  double first_frame_ms = -1;
  double peak_mib = 0;
};

// Starts argv with settings added, waits for its first frame, types keys
// (those that show the picture), lets it settle and reads its peak memory.
Start MeasureStart(Display* x, const std::string& display, const std::vector<std::string>& argv,
                   const fs::path& directory, const std::string& title, const std::string& keys) {
  std::vector<std::string> settings{"DISPLAY=" + display, "RASTRON_FRONTEND=window"};
  std::vector<std::string> env = rastron::bench::EnvironmentWith(settings);
  std::vector<std::string> args = argv;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Start start;
  pid_t pid = 0;
  auto begin = Clock::now();
  bool spawned =
      posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(), Pointers(env).data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return start;
  while (Milliseconds(Clock::now() - begin) < kGiveUpMs) {
    if (SomethingShows(x)) {
      start.first_frame_ms = Milliseconds(Clock::now() - begin);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Sleep(400);
  Type(display, title, keys);
  Sleep(1200);
  start.peak_mib = PeakMib(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // The screen is black again before the next run.
  for (int i = 0; i < 200 && SomethingShows(x); ++i) Sleep(5);
  return start;
}

}  // namespace

int main(int argc, char** argv) {
  std::string build = argc > 1 ? argv[1] : RASTRON_BUILD_DIR;
  std::string program = build + "/rastron";
  fs::path work = fs::temp_directory_path() / ("rastron-window-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", work / "SUNSET.GIF");
  pid_t server = 0;
  std::string display = StartXServer(server);
  Display* x = display.empty() ? nullptr : XOpenDisplay(display.c_str());
  if (x == nullptr) {
    std::printf("window start: no X server, not measured\n");
    if (server != 0) kill(server, SIGTERM);
    fs::remove_all(work);
    return 0;
  }
  std::string size = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
  // feh shows the same picture filling a window of the program's size, its
  // pixels enlarged without smoothing as the program's are.
  std::vector<std::string> feh{"feh", "-g", size, "-Z", "--force-aliasing", "SUNSET.GIF"};
  std::vector<double> ours_ms, feh_ms, ours_mib, feh_mib;
  for (int i = 0; i < kRuns; ++i) {
    Start ours = MeasureStart(x, display, {program}, work, "RASTRON", "Return space");
    Start peer = MeasureStart(x, display, feh, work, "", "");
    if (ours.first_frame_ms < 0 || peer.first_frame_ms < 0) {
      std::printf("window start: a run showed no frame (ours %.1f ms, feh %.1f ms)\n", ours.first_frame_ms,
                  peer.first_frame_ms);
      continue;
    }
    ours_ms.push_back(ours.first_frame_ms);
    feh_ms.push_back(peer.first_frame_ms);
    ours_mib.push_back(ours.peak_mib);
    feh_mib.push_back(peer.peak_mib);
  }
  if (!ours_ms.empty()) {
    double ours = Median(ours_ms), peer = Median(feh_ms);
    std::printf("window's first frame: %.1f ms; feh's %.1f ms; %.2f times feh's (target: at most 1.5)\n", ours, peer,
                ours / peer);
    double ours_peak = Median(ours_mib), feh_peak = Median(feh_mib);
    std::printf(
        "peak memory with the picture in a %s window: %.1f MiB; feh's %.1f MiB; %.2f times feh's (target: at most "
        "1)\n",
        size.c_str(), ours_peak, feh_peak, ours_peak / feh_peak);
  }
  XCloseDisplay(x);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(work);
  return 0;
}
