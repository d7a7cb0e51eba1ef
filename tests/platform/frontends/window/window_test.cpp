// The window front-end on a real X server (Xvfb): what the window shows next
// to the renderer's image, the key codes of keys typed with xdotool, closing
// the window, and the whole program in a window next to its headless run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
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

#include "platform/frontends/module_frontend.h"
#include "platform/frontends/sdl_module.h"
#include "platform/frontends/window/window_renderer.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/render.h"
#include "support/binary_run.h"
#include "support/png_picture.h"
#include "support/shell.h"
#include "support/signal_while_writing.h"
#include "support/temporary_directory.h"
#include "support/x_server.h"

extern char** environ;

namespace rastron::pc {
namespace {

namespace fs = std::filesystem;

using testing::CommandOutput;
using testing::OnPath;
using testing::ReadPngPicture;
using testing::SpawnShell;
// An RGB picture, 0x00RRGGBB per pixel.
using Picture = testing::PixelPicture;

// The first X window called RASTRON, in decimal; empty when there is none.
std::string WindowId() { return CommandOutput("xdotool search --name '^RASTRON$' 2>/dev/null | head -n 1"); }

// Compares what the window shows with the renderer's image: the image must
// fill the largest 4:3 area of the window, centred, with black around it.
// Each image pixel is looked at in the middle of the block it is scaled to.
void ExpectWindowShows(const Picture& window, const Picture& image) {
  int area_width = std::min(window.width, window.height * 4 / 3);
  int area_height = std::min(window.height, window.width * 3 / 4);
  int left = (window.width - area_width) / 2, top = (window.height - area_height) / 2;
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int wx = left + (2 * x + 1) * area_width / (2 * image.width);
      int wy = top + (2 * y + 1) * area_height / (2 * image.height);
      if (window.At(wx, wy) != image.At(x, y) && ++wrong <= 5) {
        ADD_FAILURE() << "image pixel " << x << "," << y << " is " << std::hex << image.At(x, y)
                      << " but the window shows " << window.At(wx, wy);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ";
  if (left > 0) {
    EXPECT_EQ(window.At(left / 2, window.height / 2), 0u) << "the bar left of the picture";
  }
  if (top > 0) {
    EXPECT_EQ(window.At(window.width / 2, top / 2), 0u) << "the bar above the picture";
  }
}

Picture ImageAsPicture(const Image& image) {
  Picture picture{image.width, image.height, {}};
  picture.pixels.assign(image.pixels.begin(), image.pixels.begin() + image.width * image.height);
  return picture;
}

// What the test bodies, run on the machine, hand back.
std::vector<std::uint8_t> CodesRead;
Picture WindowShot;
Image RendererImage;
bool BodyWentOn = false;
std::string ShotPath;

// Takes a picture of the window through the X server.
void TakeWindowShot() {
  Wait(150);  // lets the window present the display
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << "no window called RASTRON";
  ASSERT_EQ(std::system(("import -window " + id + " " + ShotPath).c_str()), 0);
  ASSERT_TRUE(ReadPngPicture(ShotPath, WindowShot));
  RenderDisplay(CurrentDisplay(), RendererImage, true);
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tools_missing_ = !OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import");
    if (!tools_missing_) server_.Start("1600x1200x24");
  }

  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    if (tools_missing_) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is missing";
    // The tools are there: a server that does not start is a fault here.
    ASSERT_FALSE(server_.Display().empty()) << "Xvfb is installed but did not start";
    setenv("DISPLAY", server_.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    directory_ = testing::NewTemporaryDirectory("rastron-window-");
    ASSERT_FALSE(directory_.empty());
    ShotPath = (directory_ / "window.png").string();
    CodesRead.clear();
    BodyWentOn = false;
    ASSERT_TRUE(LoadConsoleFont());
  }

  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  // Opens the window front-end and runs body on it; returns the exit code.
  static int RunInWindow(int (*body)()) {
    auto frontend = MakeModuleFrontend(WindowModuleTable());
    std::string why;
    if (frontend == nullptr || !frontend->Open(why)) {
      ADD_FAILURE() << "the window does not open: " << why;
      return -1;
    }
    return RunOpenedProgram(*frontend, body);
  }

  static inline bool tools_missing_ = false;
  static inline testing::XServer server_;
  fs::path directory_;
};

// ---------------------------------------------------------------- the picture

int ShowColouredText() {
  const std::array<std::uint8_t, 8> attributes{0x07, 0x1E, 0x4F, 0x70, 0x2A, 0x5D, 0x0C, 0x3B};
  for (int row = 1; row <= kTextRows; ++row) {
    SetTextColor(attributes[static_cast<std::size_t>(row % 8)] & 15);
    SetTextBackground(attributes[static_cast<std::size_t>(row % 8)] >> 4);
    GotoXY(1, row);
    for (int column = 0; column < kTextColumns - (row == kTextRows); ++column) {
      WriteChar(static_cast<std::uint8_t>((row * 80 + column) % 256));
    }
  }
  BiosSetCursorShape(0x2708);
  TakeWindowShot();
  return 0;
}

int ShowMcgaFrame() {
  BiosSetVideoMode(kMcgaVideoMode);
  std::array<std::uint8_t, 768> registers{};
  for (int i = 0; i < 256; ++i) {
    registers[static_cast<std::size_t>(i * 3)] = static_cast<std::uint8_t>(i % 64);
    registers[static_cast<std::size_t>(i * 3 + 1)] = static_cast<std::uint8_t>((i / 4) % 64);
    registers[static_cast<std::size_t>(i * 3 + 2)] = static_cast<std::uint8_t>(63 - i % 64);
  }
  BiosSetColorRegisters(0, 256, registers);
  auto memory = VideoMemory();
  for (int y = 0; y < kMcgaHeight; ++y) {
    for (int x = 0; x < kMcgaWidth; ++x)
      memory[static_cast<std::size_t>(y * kMcgaWidth + x)] = static_cast<std::uint8_t>((x ^ y) + x / 3);
  }
  TakeWindowShot();
  return 0;
}

int ShowEgaFrame() {
  int driver = kDetect, mode = 2;
  InitGraph(driver, mode, "");
  SetGraphMode(1);
  for (int i = 0; i < 16; ++i) SetPalette(i, (i * 7) & 63);
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < kEgaWidth; ++x) PutPixel(x, y, (x / 5 + y / 7) & 15);
  }
  TakeWindowShot();
  return 0;
}

// The window shows exactly what the renderer draws, in every mode, scaled to
// the window's 4:3 area; after a resize to a wider window, black bars left
// and right.
TEST_F(WindowTest, ShowsWhatTheRendererDraws) {
  struct Case {
    const char* name;
    int (*body)();
  };
  const std::array<Case, 3> kCases{{
      {"text", ShowColouredText},
      {"256 colours", ShowMcgaFrame},
      {"16 colours, 640 by 350", ShowEgaFrame},
  }};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunInWindow(c.body), 0);
    EXPECT_EQ(WindowShot.width * 3, WindowShot.height * 4);
    ExpectWindowShows(WindowShot, ImageAsPicture(RendererImage));
  }
}

int ShowFrameInWideWindow() {
  Wait(100);
  std::string id = WindowId();
  EXPECT_EQ(std::system(("xdotool windowmove " + id + " 0 0 windowsize " + id + " 1500 900").c_str()), 0);
  return ShowMcgaFrame();
}

TEST_F(WindowTest, AResizedWindowLetterboxesThePicture) {
  ASSERT_EQ(RunInWindow(ShowFrameInWideWindow), 0);
  ASSERT_GT(WindowShot.width * 3, WindowShot.height * 4) << "the window did not become wider";
  ExpectWindowShows(WindowShot, ImageAsPicture(RendererImage));
}

// The cursor, start line 7 and end line 8, lights and darkens while the
// program waits.
int WatchTheCursorBlink() {
  ClearScreen();
  SetTextColor(15);
  GotoXY(3, 2);
  BiosSetCursorShape(0x0708);
  int lit = 0, dark = 0;
  for (int i = 0; i < 12 && (lit == 0 || dark == 0); ++i) {
    Wait(37 * (i % 3 + 1));
    TakeWindowShot();
    // The cursor cell (column 3, row 2) covers scan lines 14 and 15 when lit.
    int x = (2 * 8 + 4) * WindowShot.width / 640;
    int y = (16 + 15) * WindowShot.height / 400 + 1;
    (WindowShot.At(x, y) == TextColourRgb(7) ? lit : dark) += 1;
    EXPECT_EQ(WindowShot.At(x, (16 + 6) * WindowShot.height / 400), 0u) << "above the cursor's lines";
  }
  EXPECT_GT(lit, 0);
  EXPECT_GT(dark, 0);
  return 0;
}

TEST_F(WindowTest, TheTextCursorBlinks) { ASSERT_EQ(RunInWindow(WatchTheCursorBlink), 0); }

// ---------------------------------------------------------------- keys

// Reads key codes until count have arrived and no stray follows, or the
// time runs out.
void ReadCodesUntil(std::size_t count, int milliseconds) {
  std::int64_t deadline = AttachedFrontend()->Now() + milliseconds;
  while (AttachedFrontend()->Now() < deadline) {
    if (KeyAvailable()) {
      CodesRead.push_back(ReadKey());
      if (CodesRead.size() >= count && !KeyAvailable()) Wait(100);  // strays would come now
      if (CodesRead.size() >= count && !KeyAvailable()) break;
    } else {
      Wait(20);
    }
  }
}

// Types the keys with xdotool while the program is busy (not looking at the
// keyboard), then reads what arrived.
int TypeAndRead() {
  std::string id = WindowId();
  std::string command = "xdotool windowfocus --sync " + id +
                        " key --delay 15 a shift+a Return Escape BackSpace Tab Home Up Prior Left Right End Down"
                        " Next Insert Delete F1 F10 F11 F12 alt+x b ctrl+c KP_Up alt+Return alt+Return plus"
                        " shift+Tab 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  constexpr std::size_t kTypedWhileBusy = 43;
  ReadCodesUntil(kTypedWhileBusy, 5000);
  // xdotool types a letter the keymap lacks by binding it to a spare key for
  // a moment, so that one is typed while the program looks at the keyboard.
  // A client slowed down (by a sanitizer, a loaded machine) may look the key
  // up after the binding is gone and see nothing: then it is typed again.
  for (int attempt = 0; attempt < 5 && CodesRead.size() == kTypedWhileBusy; ++attempt) {
    EXPECT_EQ(std::system("(sleep 0.3; xdotool key eacute 2>/dev/null) &"), 0);
    ReadCodesUntil(kTypedWhileBusy + 1, 2000);
  }
  return 0;
}

TEST_F(WindowTest, KeysTypedWhileBusyArriveAsThePcsCodes) {
  ASSERT_EQ(RunInWindow(TypeAndRead), 0);
  const std::vector<std::uint8_t> expected{
      'a',
      'A',
      keys::kEnter,
      keys::kEscape,
      keys::kBackspace,
      keys::kTab,
      0,
      keys::kHome,
      0,
      keys::kUp,
      0,
      keys::kPageUp,
      0,
      keys::kLeft,
      0,
      keys::kRight,
      0,
      keys::kEnd,
      0,
      keys::kDown,
      0,
      keys::kPageDown,
      0,
      keys::kInsert,
      0,
      keys::kDelete,
      0,
      keys::kF1,
      0,
      keys::kF10,
      0,
      keys::kF11,
      0,
      keys::kF12,
      0,
      keys::kLetterScanCodes['x' - 'a'],
      'b',
      3,
      0,
      keys::kUp,
      '+',
      0,
      keys::kShiftTab,
      0x82,
  };
  EXPECT_EQ(CodesRead, expected);
  for (std::size_t i = 0; i < std::max(CodesRead.size(), expected.size()); ++i) {
    int got = i < CodesRead.size() ? CodesRead[i] : -1, want = i < expected.size() ? expected[i] : -1;
    EXPECT_EQ(got, want) << "code " << i;
  }
}

// ---------------------------------------------------------------- closing

int WaitForAKeyAndGoOn() {
  std::string id = WindowId();
  EXPECT_EQ(std::system((std::string("python3 ") + RASTRON_SOURCE_DIR +
                         "/tests/platform/frontends/window/close_window.py " + id)
                            .c_str()),
            0);
  ReadKey();
  BodyWentOn = true;
  return 3;
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithCodeZero) {
  EXPECT_EQ(RunInWindow(WaitForAKeyAndGoOn), 0);
  EXPECT_FALSE(BodyWentOn);
}

// ---------------------------------------------------------------- the program

// The keys of a walk through the program: the first picture, its
// information screen, the picture, the editor, the zoom, back to the list,
// the next picture, and the end. Each is typed when the program waits.
struct WalkKey {
  const char* xdotool_name;
  const char* codes;
};
constexpr std::array<WalkKey, 12> kWalk{{
    {"Return", "\r"},
    {"space", " "},
    {"e", "e"},
    {"e", "e"},
    {"z", "z"},
    {"plus", "+"},
    {"z", "z"},
    {"Escape", "\x1b"},
    {"Right", "\0M"},
    {"Return", "\r"},
    {"Escape", "\x1b"},
    {"Escape", "\x1b"},
}};

bool ProcessEnded(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

// Waits until the program has written shot (a whole PNG) or has ended.
bool AwaitShot(const fs::path& shot, pid_t pid, int& status, bool& ended, Picture& picture) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (fs::exists(shot) && ReadPngPicture(shot, picture)) return true;
    if (ProcessEnded(pid, status)) {
      ended = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(WindowTest, TheProgramInAWindowShowsWhatItsHeadlessRunSnapshots) {
  fs::path pictures = directory_ / "pictures";
  fs::create_directories(pictures);
  fs::create_directories(directory_ / "headless");
  fs::create_directories(directory_ / "window");
  for (const auto& entry : fs::directory_iterator(fs::path(RASTRON_SOURCE_DIR) / "samples")) {
    if (entry.path().extension() == ".GIF") fs::copy_file(entry.path(), pictures / entry.path().filename());
  }
  std::string keys;
  for (const WalkKey& key : kWalk) keys.append(key.codes, key.codes[0] == '\0' ? 2 : 1);
  std::ofstream(directory_ / "keys", std::ios::binary) << keys;
  std::string headless = "cd " + pictures.string() + " && RASTRON_FRONTEND=headless RASTRON_SNAPSHOT=../headless " +
                         RASTRON_BINARY + " < ../keys > /dev/null";
  ASSERT_EQ(std::system(headless.c_str()), 0);

  // The sound goes into a file, standard error into another.
  std::string window = "cd " + pictures.string() +
                       " && RASTRON_FRONTEND=window RASTRON_WINDOW_SHOT=../window SDL_AUDIODRIVER=disk "
                       "SDL_DISKAUDIOFILE=../sound.raw exec " +
                       RASTRON_BINARY + " 2>../errors";
  std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), window.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  bool ended = false;
  int shots = 0;
  for (std::size_t step = 0; !ended; ++step) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%04zu.png", step + 1);
    Picture shot, snapshot;
    if (!AwaitShot(directory_ / "window" / name.data(), pid, status, ended, shot)) break;
    ++shots;
    SCOPED_TRACE(std::string("key wait ") + name.data());
    ASSERT_TRUE(ReadPngPicture(directory_ / "headless" / name.data(), snapshot))
        << "the headless run did not wait here";
    ExpectWindowShows(shot, snapshot);
    std::string id = WindowId();
    std::string next = step < kWalk.size() ? "xdotool windowfocus --sync " + id + " key " + kWalk[step].xdotool_name
                                           : std::string("python3 ") + RASTRON_SOURCE_DIR +
                                                 "/tests/platform/frontends/window/close_window.py " + id;
    ASSERT_EQ(std::system(next.c_str()), 0);
  }
  if (!ended) waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  int snapshots = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory_ / "headless")) ++snapshots;
  EXPECT_EQ(shots, snapshots) << "key waits in the window and in the headless run";
  // The finished picture's tone sounded, and no library said anything.
  std::ifstream sound(directory_ / "sound.raw", std::ios::binary);
  float sample = 0;
  bool sounded = false;
  while (!sounded && sound.read(reinterpret_cast<char*>(&sample), sizeof sample)) sounded = sample != 0.0f;
  EXPECT_TRUE(sounded) << "no tone in the window's sound";
  std::ifstream errors(directory_ / "errors");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
}

// Starts the program in a window in directory, its window shots in shots;
// the pid, or -1.
pid_t StartWindow(const fs::path& directory, const fs::path& shots) {
  return SpawnShell("cd '" + directory.string() + "' && RASTRON_FRONTEND=window RASTRON_WINDOW_SHOT='" +
                    shots.string() + "' SDL_AUDIODRIVER=dummy exec " + RASTRON_BINARY + " 2>/dev/null");
}

// Types one key into the window with xdotool.
void TypeIntoWindow(const char* key) {
  ASSERT_EQ(std::system(("xdotool windowfocus --sync " + WindowId() + " key " + key).c_str()), 0);
}

// Interrupt and termination end the program as they end any program, also
// while it writes a plot file, which they leave as it was.
TEST_F(WindowTest, ASignalEndsTheProgramAsItEndsAnyAndLeavesNoUnfinishedFile) {
  const fs::path pictures = directory_ / "pictures";
  fs::create_directories(pictures);
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", pictures / "SUNSET.GIF");
  const std::string earlier = "the earlier plot\r\n";
  struct Case {
    const char* name;
    int signal_number;
    bool while_plotting;
  };
  const Case kCases[] = {
      {"interrupt at the list", SIGINT, false},   {"termination at the list", SIGTERM, false},
      {"interrupt while plotting", SIGINT, true}, {"termination while plotting", SIGTERM, true},
      {"hang-up while plotting", SIGHUP, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      std::ofstream(pictures / "SUNSET.RX1", std::ios::binary) << earlier;
      const fs::path shots = directory_ / ("shots-" + std::to_string(attempt) + "-" + std::to_string(&c - kCases));
      fs::create_directories(shots);
      testing::TemporaryFileWatch watch(pictures);
      const pid_t pid = StartWindow(pictures, shots);
      ASSERT_GT(pid, 0);
      watch.Follow(pid);
      int status = 0;
      bool ended = false;
      Picture shot;
      ASSERT_TRUE(AwaitShot(shots / "0001.png", pid, status, ended, shot)) << "the window never waited for a key";
      if (!c.while_plotting) {
        kill(pid, c.signal_number);
        caught = true;
      } else {
        // The picture, the dialog's two answers, and the key that begins the plot.
        const std::array<const char*, 5> keys{"Return", "space", "d", "Return", "Return"};
        for (std::size_t i = 0; i < keys.size(); ++i) {
          TypeIntoWindow(keys[i]);
          std::array<char, 16> name{};
          std::snprintf(name.data(), name.size(), "%04zu.png", i + 2);
          ASSERT_TRUE(AwaitShot(shots / name.data(), pid, status, ended, shot)) << "no key wait after " << keys[i];
        }
        // Typed while the watch already waits: the plot may be done before
        // xdotool has ended.
        const pid_t typist = SpawnShell("xdotool windowfocus --sync " + WindowId() + " key space");
        caught = watch.SignalWhileWriting(pid, 1, c.signal_number);
        waitpid(typist, nullptr, 0);
        if (!caught) kill(pid, SIGKILL);
      }
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      if (caught) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        EXPECT_EQ(testing::Slurp(pictures / "SUNSET.RX1"), earlier);
      }
      EXPECT_EQ(testing::UnfinishedFiles(pictures), std::vector<std::string>{});
    }
    EXPECT_TRUE(caught) << "the signal never reached the program while the plot file was unfinished";
  }
}

// Without a session bus the window opens without D-Bus forking a launcher to
// start one (a stand-in for it on PATH notes each call).
TEST_F(WindowTest, NoSessionBusIsLaunchedForTheWindow) {
  if (fs::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "D-Bus would run the installed launcher first";
  const fs::path tools = directory_ / "tools", pictures = directory_ / "pictures", shots = directory_ / "shots";
  const fs::path launched = directory_ / "launched";
  for (const fs::path& folder : {tools, pictures, shots}) fs::create_directories(folder);
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", pictures / "SUNSET.GIF");
  std::ofstream(tools / "dbus-launch") << "#!/bin/sh\necho \"$@\" >> '" << launched.string() << "'\nexit 1\n";
  fs::permissions(tools / "dbus-launch", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime_was = runtime != nullptr ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  // The dynamic loader logs each library loaded into loader.<pid>.
  setenv("LD_DEBUG", "files", 1);
  setenv("LD_DEBUG_OUTPUT", (directory_ / "loader").c_str(), 1);
  const pid_t pid = StartWindow(pictures, shots);
  unsetenv("LD_DEBUG");
  unsetenv("LD_DEBUG_OUTPUT");
  setenv("PATH", path.c_str(), 1);
  if (!runtime_was.empty()) setenv("XDG_RUNTIME_DIR", runtime_was.c_str(), 1);
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  Picture shot;
  EXPECT_TRUE(AwaitShot(shots / "0001.png", pid, status, ended, shot)) << "the window never waited for a key";
  // SDL linked into the module does not even load D-Bus's library to look
  // for a bus (SDL's shared library loads it itself).
  const std::string maps = ended ? "" : testing::Slurp("/proc/" + std::to_string(pid) + "/maps");
  if (!ended) kill(pid, SIGTERM);
  if (!ended) waitpid(pid, &status, 0);
  const std::string loaded = testing::Slurp(directory_ / ("loader." + std::to_string(pid)));
  EXPECT_NE(loaded.find("rastron-sdl"), std::string::npos) << "the loader's log is missing";
  if (!ended && maps.find("libSDL2") == std::string::npos) EXPECT_EQ(loaded.find("libdbus"), std::string::npos);
  EXPECT_FALSE(fs::exists(launched)) << testing::Slurp(launched);
}

// Window shots named from where the program was started go there, though a
// directory named on the command line became current.
TEST_F(WindowTest, WindowShotsGoWhereTheirNameLedWhenTheProgramStarted) {
  const fs::path pictures = directory_ / "pictures";
  fs::create_directories(pictures);
  fs::create_directories(directory_ / "shots");
  fs::create_directories(pictures / "shots");
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", pictures / "SUNSET.GIF");
  const pid_t pid = SpawnShell("cd '" + directory_.string() +
                               "' && RASTRON_FRONTEND=window RASTRON_WINDOW_SHOT=shots SDL_AUDIODRIVER=dummy exec " +
                               RASTRON_BINARY + " pictures 2>/dev/null");
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  Picture shot;
  EXPECT_TRUE(AwaitShot(directory_ / "shots" / "0001.png", pid, status, ended, shot));
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(fs::is_empty(pictures / "shots"));
}

TEST(WindowDriverTest, ADriverThatCannotTakeKeysOrIsUnknownIsRefusedNamingTheSetting) {
  struct Case {
    std::string driver;
    std::string message;
  };
  const std::string needs = RASTRON_WINDOW_WAYLAND != 0 ? "x11 or wayland\n" : "x11\n";
  const Case kCases[] = {
      {"dummy", "rastron: SDL_VIDEODRIVER=dummy shows no window and takes no keys: the window needs " + needs},
      {"offscreen", "rastron: SDL_VIDEODRIVER=offscreen shows no window and takes no keys: the window needs " + needs},
      {"bogus", "rastron: cannot open a window with SDL_VIDEODRIVER=bogus: "},
      {"\x1b]0;title\x07", "rastron: cannot open a window with SDL_VIDEODRIVER=?]0;title?: "},
  };
  const fs::path err = fs::temp_directory_path() / ("rastron_driver_" + std::to_string(getpid()));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const std::string command = "DISPLAY=:1 RASTRON_FRONTEND=window SDL_VIDEODRIVER='" + c.driver + "' " +
                                RASTRON_BINARY + " < /dev/null > /dev/null 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(said.starts_with(c.message)) << said;
    EXPECT_EQ(said.find("X11"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  }
  fs::remove(err);
}

// ---------------------------------------------------------------- the renderer

TEST(WindowRendererTest, SoftwareRasterisersAreToldFromGraphicsCards) {
  struct Case {
    const char* gl_renderer;
    bool software;
  };
  const Case kCases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(SoftwareRasteriser(c.gl_renderer), c.software) << c.gl_renderer;
}

// The choice from what the environment and the display server tell, without
// OpenGL: a graphics card draws wherever the server offers direct rendering,
// and the user's settings come first.
TEST(WindowRendererTest, SoftwareRendererWhereNoGraphicsCardDraws) {
  struct Case {
    const char* name;
    RendererFacts facts;
    bool software;
  };
  using enum DisplayServer;
  const Case kCases[] = {
      {"X server without direct rendering (Xvfb, VNC)", {false, false, "", X11, false}, true},
      {"X server with DRI3", {false, false, "", X11, true}, false},
      {"Wayland without a render node", {false, false, "", Wayland, false}, true},
      {"Wayland with a render node", {false, false, "", Wayland, true}, false},
      {"a renderer chosen by the user", {true, true, "llvmpipe", X11, false}, false},
      {"software forced by LIBGL_ALWAYS_SOFTWARE", {false, true, "", X11, true}, true},
      {"GALLIUM_DRIVER names llvmpipe", {false, false, "llvmpipe", X11, true}, true},
      {"MESA_LOADER_DRIVER_OVERRIDE names a card's driver", {false, false, "iris", X11, false}, false},
      {"another display server", {false, false, "", Other, false}, false},
  };
  for (const Case& c : kCases) EXPECT_EQ(SoftwareRendererFor(c.facts), c.software) << c.name;
}

// The name of the renderer the program's window draws with.
std::string RendererName;

int NoteTheRenderer() {
  for (Uint32 id = 1; id < 1000 && RendererName.empty(); ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    SDL_RendererInfo info{};
    if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) RendererName = info.name;
    if (window != nullptr && renderer == nullptr) RendererName = "framebuffer";
  }
  return 0;
}

// The X server's OpenGL is Mesa's software rasteriser: the window scales the
// picture into its framebuffer without a renderer, unless SDL_RENDER_DRIVER
// names one.
TEST_F(WindowTest, TheRendererFollowsTheRasteriserUnlessTheUserChooses) {
  struct Case {
    const char* driver;  // SDL_RENDER_DRIVER, or nothing
    const char* renderer;
  };
  const Case kCases[] = {{nullptr, "framebuffer"}, {"opengl", "opengl"}, {"software", "software"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.driver != nullptr ? c.driver : "unset");
    if (c.driver != nullptr) setenv("SDL_RENDER_DRIVER", c.driver, 1);
    RendererName.clear();
    EXPECT_EQ(RunInWindow(NoteTheRenderer), 0);
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_EQ(RendererName, c.renderer);
  }
}

}  // namespace
}  // namespace rastron::pc
