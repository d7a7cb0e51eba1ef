// An animation played in a terminal, beside timg and chafa playing the same
// file in the same kind of terminal: frames shown per second against the
// file's 50 (once the play has settled, so that a first frame held longer
// counts for no one), and processor time per frame shown; the processor time per
// frame of the window, on an X server of its own; then the peak memory of a
// play of 2000 frames against one of 2.
//
// Each program runs on a pseudo-terminal of 80x26 cells of 8x16 pixels.
// A frame shown is a burst of output: bytes that follow each other within a
// few milliseconds, after a pause. Processor time is read from the process
// while it plays, from its first frame to the end of the play, so that
// start-up and the first decoding count for no one. Runs are interleaved;
// medians count.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/processes.h"

namespace {

namespace fs = std::filesystem;
using rastron::bench::Clock;
using rastron::bench::Median;
using rastron::bench::Milliseconds;
using rastron::bench::Pointers;

constexpr int kRuns = 5;
// The animation: 100 frames of 320x200, 2 hundredths each (50 a second).
constexpr int kFrames = 100;
constexpr int kDelay = 2;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Output that pauses this long ends a frame.
constexpr double kBurstGapMs = 4;
// How long each play is watched, from its first frame.
constexpr double kPlayMs = 1800;
// The frame rate counts frames from this long after the first.
constexpr double kSettleMs = 300;

// ---------------------------------------------------------------- the file

// Writes codes of `width` bits least significant bit first into sub-blocks.
struct BitWriter {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  void Put(unsigned code, int width) {
    bits |= code << count;
    count += width;
    while (count >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
};

void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A frame of width by height at (left, top): each pixel its own 7-bit code,
// a Clear code before the table would grow.
void PutFrame(std::vector<std::uint8_t>& out, int left, int top, int width, int height,
              const std::vector<std::uint8_t>& pixels) {
  const std::uint8_t graphic_control[] = {0x21, 0xF9, 4, 1 << 2, kDelay, 0, 0, 0};
  out.insert(out.end(), std::begin(graphic_control), std::end(graphic_control));
  out.push_back(0x2C);
  PutWord(out, left);
  PutWord(out, top);
  PutWord(out, width);
  PutWord(out, height);
  out.push_back(0);
  out.push_back(6);
  BitWriter w;
  w.Put(64, 7);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i > 0 && i % 62 == 0) w.Put(64, 7);
    w.Put(pixels[i], 7);
  }
  w.Put(65, 7);
  if (w.count > 0) w.bytes.push_back(static_cast<std::uint8_t>(w.bits));
  for (std::size_t at = 0; at < w.bytes.size(); at += 255) {
    std::size_t n = std::min<std::size_t>(255, w.bytes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), w.bytes.begin() + static_cast<long>(at), w.bytes.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
}

// The scene of frame i: bands of colour, and a ball that moves over them.
std::uint8_t SceneAt(int i, int x, int y) {
  int bx = 20 + (i * 280) / kFrames, by = 100 + (i % 25) * 3 - 36;
  if ((x - bx) * (x - bx) + (y - by) * (y - by) < 16 * 16) return 63;
  return static_cast<std::uint8_t>((y / 8 + x / 40) % 60);
}

// frames frames: the first whole, the others the 48x48 square around the
// ball where it was and is, as encoders that keep only what changed make
// them; the loop count of the application extension is `loops`.
fs::path MakeAnimation(const fs::path& directory, const std::string& name, int frames, int loops) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, kWidth);
  PutWord(out, kHeight);
  out.push_back(0xF5);  // a global table of 64 colours
  out.push_back(0);
  out.push_back(0);
  for (int c = 0; c < 64; ++c) {
    out.push_back(static_cast<std::uint8_t>(c * 4));
    out.push_back(static_cast<std::uint8_t>(255 - c * 3));
    out.push_back(static_cast<std::uint8_t>((c * 37) % 256));
  }
  const std::uint8_t looping[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1};
  out.insert(out.end(), std::begin(looping), std::end(looping));
  PutWord(out, loops);
  out.push_back(0);
  for (int i = 0; i < frames; ++i) {
    int k = i % kFrames;
    int left = 0, top = 0, width = kWidth, height = kHeight;
    if (i > 0) {
      int bx = 20 + (k * 280) / kFrames;
      left = std::clamp(bx - 24 - 3, 0, kWidth - 54);
      top = std::clamp(100 + (k % 25) * 3 - 36 - 27, 0, kHeight - 54);
      width = height = 54;
    }
    std::vector<std::uint8_t> pixels;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) pixels.push_back(SceneAt(k, x, y));
    }
    PutFrame(out, left, top, width, height, pixels);
  }
  out.push_back(0x3B);
  fs::path path = directory / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<long>(out.size()));
  return path;
}

// ---------------------------------------------------------------- a play

// What one play in the terminal came to.
struct Play {
  // Frames shown after the first.
  int frames = 0;
  // The frames shown once the play has settled, and the times of the first
  // and the last of them: the pace of play, apart from how the play starts
  // (the program holds its first frame for its ready tone).
  int paced_frames = 0;
  double paced_from_ms = -1;
  double paced_to_ms = 0;
  double cpu_ms = 0;
  double peak_mib = 0;
  // The bytes written to the terminal from the first frame on.
  double bytes = 0;
};

// The processor time a process has used so far, from /proc.
double CpuMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t at = text.rfind(')');
  if (at == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    if (text[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[i];
    }
  }
  if (fields.size() < 13) return 0;
  return (std::stod(fields[11]) + std::stod(fields[12])) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs argv on a pseudo-terminal; start_keys are typed once its first screen
// has come, stop_keys after the play has been watched. Frames are counted
// only once the picture has begun: output after start_keys (or from the
// start without any).
Play PlayInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                    const std::string& start_keys, const std::string& stop_keys) {
  std::vector<std::string> env = rastron::bench::EnvironmentWith(settings);
  std::vector<std::string> args = argv;
  winsize size{26, 80, 640, 416};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execvpe(args[0].c_str(), Pointers(args).data(), Pointers(env).data());
    _exit(127);
  }
  Play play;
  std::array<char, 1 << 16> buffer{};
  auto start = Clock::now();
  auto last_output = start;
  bool started = start_keys.empty();
  bool stopped = false;
  bool in_burst = false;
  double first_frame_ms = -1, cpu_at_first = 0;
  for (;;) {
    double now = Milliseconds(Clock::now() - start);
    if (!started && now > 600) {
      (void)!write(master, start_keys.data(), start_keys.size());
      started = true;
    }
    if (first_frame_ms >= 0 && !stopped && now - first_frame_ms > kPlayMs) {
      play.cpu_ms = CpuMsOf(pid) - cpu_at_first;
      stopped = true;
      if (stop_keys.empty()) {
        kill(pid, SIGTERM);
      } else {
        (void)!write(master, stop_keys.data(), stop_keys.size());
      }
    }
    if (now > 20000) kill(pid, SIGKILL);
    pollfd p{master, POLLIN, 0};
    int ready = poll(&p, 1, 1);
    double gap = Milliseconds(Clock::now() - last_output);
    if (in_burst && gap > kBurstGapMs) in_burst = false;
    if (ready <= 0) continue;
    ssize_t got = read(master, buffer.data(), buffer.size());
    if (got <= 0) break;
    last_output = Clock::now();
    if (first_frame_ms >= 0 && !stopped) play.bytes += static_cast<double>(got);
    if (started && !stopped && !in_burst && Milliseconds(last_output - start) > (start_keys.empty() ? 0 : 650)) {
      if (first_frame_ms < 0) {
        first_frame_ms = Milliseconds(last_output - start);
        cpu_at_first = CpuMsOf(pid);
      } else {
        ++play.frames;
        const double shown_ms = Milliseconds(last_output - start);
        if (shown_ms - first_frame_ms >= kSettleMs) {
          ++play.paced_frames;
          if (play.paced_from_ms < 0) play.paced_from_ms = shown_ms;
          play.paced_to_ms = shown_ms;
        }
      }
    }
    in_burst = true;
  }
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  close(master);
  play.peak_mib = usage.ru_maxrss / 1024.0;
  return play;
}

// ---------------------------------------------------------------- the programs

struct Player {
  std::string name;
  std::vector<std::string> argv;
  std::vector<std::string> settings;
  std::string start_keys;
  std::string stop_keys;
};

std::vector<Player> Players(const std::string& way, const fs::path& file) {
  const std::string rastron = std::string(RASTRON_BUILD_DIR) + "/rastron";
  const std::string chafa_way = way == "sixel" ? "sixels" : way;
  const std::string timg_way = way == "symbols" ? "quarter" : way;
  std::vector<Player> players{
      {"rastron", {rastron, "--animate", file.string()}, {"RASTRON_GRAPHICS=" + way}, "\r", "\x1b\x1b"},
      {"chafa", {"chafa", "-f", chafa_way, "-s", "80x25", "--duration", "60", file.string()}, {}, "", ""},
  };
  // The timg of Debian 12 draws no sixels.
  if (way != "sixel") players.push_back({"timg", {"timg", "-p", timg_way, "-g80x25", file.string()}, {}, "", ""});
  return players;
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

void CompareIn(const std::string& way, const fs::path& file) {
  std::vector<Player> players = Players(way, file);
  std::vector<std::vector<double>> rates(players.size()), cpus(players.size()), sizes(players.size());
  for (int run = 0; run < kRuns; ++run) {
    for (std::size_t p = 0; p < players.size(); ++p) {
      const Player& player = players[p];
      if (player.name != "rastron" && !Installed(player.argv[0])) continue;
      std::vector<std::string> settings = player.settings;
      settings.push_back("TERM=mlterm");
      settings.push_back("RASTRON_FRONTEND=terminal");
      Play play = PlayInTerminal(player.argv, settings, player.start_keys, player.stop_keys);
      rates[p].push_back((play.paced_frames - 1) * 1000.0 / std::max(play.paced_to_ms - play.paced_from_ms, 1.0));
      cpus[p].push_back(play.cpu_ms / std::max(play.frames, 1));
      sizes[p].push_back(play.bytes / std::max(play.frames, 1) / 1024.0);
    }
  }
  double best_peer = 1e9;
  for (std::size_t p = 1; p < players.size(); ++p) {
    if (!cpus[p].empty()) best_peer = std::min(best_peer, Median(cpus[p]));
  }
  for (std::size_t p = 0; p < players.size(); ++p) {
    if (rates[p].empty()) {
      std::printf("  %-8s %-8s not installed\n", way.c_str(), players[p].name.c_str());
      continue;
    }
    std::printf(
        "  %-8s %-8s %6.1f frames/s (file: 50)  %6.2f ms CPU per frame  %5.2fx the better peer  %7.1f KiB a frame\n",
        way.c_str(), players[p].name.c_str(), Median(rates[p]), Median(cpus[p]), Median(cpus[p]) / best_peer,
        Median(sizes[p]));
  }
}

// The peak memory of rastron playing frames frames twice, headless.
double HeadlessPeakMib(const fs::path& directory, const fs::path& file) {
  const std::string rastron = std::string(RASTRON_BUILD_DIR) + "/rastron";
  fs::path keys = directory / "keys";
  std::ofstream(keys) << "\r";
  rastron::bench::Cost cost = rastron::bench::RunProcess({rastron, "--animate", file.string()},
                                                         {"RASTRON_FRONTEND=headless"}, directory, keys.string());
  return cost.peak_mib;
}

// The window playing file for two seconds on the X server of DISPLAY: the
// processor time per frame at the file's 50 frames a second.
double WindowCpuMsPerFrame(const fs::path& file) {
  const std::string rastron = std::string(RASTRON_BUILD_DIR) + "/rastron";
  std::vector<std::string> argv{rastron, "--animate", file.string()};
  std::vector<std::string> env =
      rastron::bench::EnvironmentWith({"RASTRON_FRONTEND=window", "RASTRON_SOUND=off", "SDL_AUDIODRIVER=dummy"});
  pid_t pid = fork();
  if (pid == 0) {
    execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
    _exit(127);
  }
  auto shell = [](const std::string& command) { return std::system(command.c_str()); };
  const std::string window = "$(xdotool search --sync --name '^RASTRON$' | head -n 1)";
  usleep(1000 * 1000);
  shell("xdotool windowfocus --sync " + window + " key Return 2> /dev/null");
  usleep(1000 * 1000);
  const double before = CpuMsOf(pid);
  usleep(2000 * 1000);
  const double after = CpuMsOf(pid);
  shell("xdotool key Escape Escape 2> /dev/null");
  usleep(300 * 1000);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return (after - before) / 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  // Run again under xvfb-run, for the window alone.
  if (argc == 3 && std::string(argv[1]) == "--window") {
    std::vector<double> costs;
    for (int run = 0; run < kRuns; ++run) costs.push_back(WindowCpuMsPerFrame(argv[2]));
    std::printf("  window   rastron  %6.2f ms CPU per frame (Xvfb, software rendering)\n", Median(costs));
    return 0;
  }
  fs::path directory = fs::temp_directory_path() / ("rastron-animation-bench-" + std::to_string(getpid()));
  fs::create_directories(directory);
  fs::path file = MakeAnimation(directory, "PLAY.GIF", kFrames, 0);
  std::printf("A %d-frame %dx%d animation at 50 frames a second, in an 80x26 terminal (medians of %d runs):\n", kFrames,
              kWidth, kHeight, kRuns);
  for (const std::string way : {"sixel", "kitty", "symbols"}) CompareIn(way, file);
  if (Installed("xvfb-run") && Installed("xdotool")) {
    std::fflush(stdout);
    std::system(
        ("xvfb-run -a -s '-screen 0 1024x768x24' " + std::string(argv[0]) + " --window " + file.string()).c_str());
  }
  fs::path small = MakeAnimation(directory, "TWO.GIF", 2, 1);
  fs::path large = MakeAnimation(directory, "MANY.GIF", 2000, 1);
  std::printf("Peak memory playing, headless: 2 frames %.1f MiB, 2000 frames %.1f MiB\n",
              HeadlessPeakMib(directory, small), HeadlessPeakMib(directory, large));
  for (const std::string program : {"chafa", "timg"}) {
    if (!Installed(program)) continue;
    std::vector<std::string> argv = program == "chafa"
                                        ? std::vector<std::string>{"chafa", "-f", "symbols", "--duration", "60"}
                                        : std::vector<std::string>{"timg", "-p", "quarter", "-g80x25"};
    auto peak = [&](const fs::path& f) {
      std::vector<std::string> a = argv;
      a.push_back(f.string());
      return PlayInTerminal(a, {"TERM=mlterm"}, "", "").peak_mib;
    };
    std::printf("Peak memory playing, %s: 2 frames %.1f MiB, 2000 frames %.1f MiB\n", program.c_str(), peak(small),
                peak(large));
  }
  fs::remove_all(directory);
  return 0;
}
