// The terminal's start to the first picture with the speaker beside the same
// run with RASTRON_SOUND=off, medians of runs taken in turns: the speaker's
// library and device must not stand in the picture's way.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/processes.h"

namespace {

namespace fs = std::filesystem;
using rastron::bench::Clock;
using rastron::bench::Median;
using rastron::bench::Milliseconds;

// Runs of each; the median counts. A start takes a few milliseconds, which
// other work on the machine moves by as much: many runs steady the median.
constexpr int kRuns = 101;
// The longest a run may take to show its picture.
constexpr double kGiveUpMs = 3000;
// What a kitty terminal answers to the program's query: graphics, the cell
// size and the device attributes.
constexpr std::string_view kAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c";
// The start of a kitty picture, which only the picture sends.
constexpr std::string_view kPictureStarts = "\x1b_Ga=T";

// Starts the program on file in a new 80x25 pseudo-terminal with sound
// (RASTRON_SOUND), answers its query, types the key that shows the picture
// and returns the time until the picture arrives, or -1.
double StartToPictureMs(const std::string& program, const fs::path& file, const char* sound) {
  int master = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("RASTRON_FRONTEND", "terminal", 1);
    setenv("RASTRON_SOUND", sound, 1);
    unsetenv("TMUX");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(program.c_str(), program.c_str(), file.c_str(), nullptr);
    _exit(127);
  }
  // The key that leaves the information screen, typed at once: the program
  // keeps what is typed during its query.
  std::string seen;
  double shown = -1;
  bool answered = false;
  if (write(master, " ", 1) != 1) shown = -2;
  while (shown == -1 && Milliseconds(Clock::now() - start) < kGiveUpMs) {
    pollfd out{master, POLLIN, 0};
    if (poll(&out, 1, 20) <= 0) continue;
    std::array<char, 8192> chunk{};
    ssize_t n = read(master, chunk.data(), chunk.size());
    if (n <= 0) break;
    seen.append(chunk.data(), static_cast<std::size_t>(n));
    if (!answered && seen.find("\x1b[c") != std::string::npos) {
      answered = true;
      if (write(master, kAnswers.data(), kAnswers.size()) < 0) break;
    }
    if (seen.find(kPictureStarts) != std::string::npos) shown = Milliseconds(Clock::now() - start);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  std::string build = argc > 1 ? argv[1] : RASTRON_BUILD_DIR;
  std::string program = build + "/rastron";
  fs::path work = fs::temp_directory_path() / ("rastron-terminal-start-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", work / "SUNSET.GIF");
  std::vector<double> with_sound, without;
  for (int i = 0; i < kRuns; ++i) {
    double on = StartToPictureMs(program, work / "SUNSET.GIF", "on");
    double off = StartToPictureMs(program, work / "SUNSET.GIF", "off");
    if (on < 0 || off < 0) {
      std::printf("terminal start: a run showed no picture (with sound %.1f ms, without %.1f ms)\n", on, off);
      continue;
    }
    with_sound.push_back(on);
    without.push_back(off);
  }
  if (!with_sound.empty()) {
    double on = Median(with_sound), off = Median(without);
    std::printf(
        "terminal, start to picture: %.1f ms with the speaker; %.1f ms with RASTRON_SOUND=off; %.2f times "
        "(target: at most 1.1)\n",
        on, off, on / off);
  }
  fs::remove_all(work);
  return 0;
}
