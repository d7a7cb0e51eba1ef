// The terminal front-end in real terminals on a real X server (Xvfb): the
// picture in sixels as xterm's VT340 draws it, in kitty graphics as kitty
// draws it (directly and through tmux), and the text screen's colours as
// xterm shows them, read back from screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontends/terminal/terminal_picture.h"
#include "support/png_picture.h"
#include "support/shell.h"
#include "support/temporary_directory.h"
#include "support/wait_until.h"
#include "support/x_server.h"

extern char** environ;

namespace rastron::pc {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::OnPath;
using testing::PixelPicture;
using testing::ShellOutput;

// The terminal's size in cells.
constexpr int kColumns = 100;
constexpr int kRows = 40;

class TerminalOnX11Test : public ::testing::Test {
 protected:
  // One X server for the tests of this process, on a display of its own.
  static void SetUpTestSuite() {
    ToolsMissing = !OnPath("Xvfb") || !OnPath("xterm") || !OnPath("xdotool") || !OnPath("import");
    if (!ToolsMissing && Server.Start("1024x768x24")) setenv("DISPLAY", Server.Display().c_str(), 1);
  }
  static void TearDownTestSuite() { Server.Stop(); }

  void SetUp() override {
    if (ToolsMissing) GTEST_SKIP() << "Xvfb, xterm, xdotool or ImageMagick's import is missing";
    // The tools are there: a server that does not start is a fault here.
    ASSERT_FALSE(Server.Display().empty()) << "Xvfb is installed but did not start";
    directory_ = testing::NewTemporaryDirectory("rastron-x11-");
    ASSERT_FALSE(directory_.empty());
  }
  void TearDown() override {
    StopXterm();
    fs::remove_all(directory_);
  }

  // Starts xterm of 100 by 40 cells at the screen's top-left corner, without
  // borders or scroll bar, with options, running command in the test's
  // directory; false when its window never came.
  bool StartXterm(const std::string& options, const std::string& command) {
    std::ofstream(directory_ / "run.sh") << "cd '" << directory_.string() << "'\n"
                                         << "LANG=C.UTF-8 " << command << "\nsleep 60\n";
    std::string line = "exec xterm -geometry " + std::to_string(kColumns) + "x" + std::to_string(kRows) +
                       "+0+0 -b 0 -bw 0 +sb -fn fixed " + options + " -e sh '" + (directory_ / "run.sh").string() +
                       "' 2>/dev/null";
    std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), line.data(), nullptr};
    if (posix_spawnp(&xterm_, "sh", nullptr, nullptr, argv.data(), environ) != 0) return false;
    window_ = FindWindow("--classname xterm");
    if (window_.empty()) return false;
    std::string geometry = CommandOutput("xdotool getwindowgeometry --shell " + window_);
    auto value = [&](const std::string& name) {
      std::size_t at = geometry.find(name + "=");
      return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
    };
    cell_width_ = value("WIDTH") / kColumns;
    cell_height_ = value("HEIGHT") / kRows;
    return cell_width_ > 0 && cell_height_ > 0;
  }
  // Starts kitty at 800 by 600 pixels, without its own settings, running
  // command in the test's directory; false when its window never came.
  bool StartKitty(const std::string& command) {
    std::ofstream(directory_ / "run.sh") << "cd '" << directory_.string() << "'\n"
                                         << "LANG=C.UTF-8 " << command << "\nsleep 60\n";
    std::string line =
        "exec kitty --config NONE -o initial_window_width=800 -o initial_window_height=600 "
        "-o remember_window_size=no -o placement_strategy=top-left sh '" +
        (directory_ / "run.sh").string() + "' >/dev/null 2>&1";
    std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), line.data(), nullptr};
    if (posix_spawnp(&xterm_, "sh", nullptr, nullptr, argv.data(), environ) != 0) return false;
    window_ = FindWindow("--class kitty");
    return !window_.empty();
  }
  void StopXterm() {
    if (xterm_ <= 0) return;
    kill(xterm_, SIGTERM);
    waitpid(xterm_, nullptr, 0);
    xterm_ = 0;
    // Its window gone, the next terminal's search cannot find it.
    testing::WaitUntil(
        [&] { return std::system(("xdotool getwindowname " + window_ + " >/dev/null 2>&1").c_str()) != 0; });
  }

  // The first visible window of the class, looked for again and again: a
  // search ends with an error when a window goes while it looks.
  static std::string FindWindow(const std::string& which) {
    std::string window;
    testing::WaitUntil([&] {
      window = CommandOutput("xdotool search --onlyvisible " + which + " 2>/dev/null | head -n 1");
      return !window.empty();
    });
    return window;
  }

  void Type(const std::string& key) const {
    std::system(("xdotool windowfocus --sync " + window_ + " key " + key + " 2>/dev/null").c_str());
  }

  // A screenshot of the whole screen.
  bool Shot(PixelPicture& shot) const {
    fs::path file = directory_ / "shot.png";
    if (std::system(("import -window root '" + file.string() + "' 2>/dev/null").c_str()) != 0) return false;
    return testing::ReadPngPicture(file, shot);
  }

  // Whether the information screen comes, its yellow text on the screen.
  bool InformationScreenShows() const {
    PixelPicture shot;
    auto shows_text = [&] {
      if (!Shot(shot)) return false;
      return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p > 0xF0F000; });
    };
    return testing::WaitUntil(shows_text);
  }

  // The colours of the pixels of the cells from (column, row), count cells
  // to the right.
  std::set<std::uint32_t> ColoursOfCells(const PixelPicture& shot, int column, int row, int count) const {
    std::set<std::uint32_t> colours;
    for (int y = row * cell_height_; y < (row + 1) * cell_height_; ++y) {
      for (int x = column * cell_width_; x < (column + count) * cell_width_; ++x) colours.insert(shot.At(x, y));
    }
    return colours;
  }

  static inline bool ToolsMissing = false;
  static inline testing::XServer Server;
  fs::path directory_;
  pid_t xterm_ = 0;
  std::string window_;
  int cell_width_ = 0;
  int cell_height_ = 0;
};

// The largest difference of one colour component between two colours.
int Difference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {16, 8, 0}) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// Whether the pixels within two of this one have its colour: away from the
// edges that scaling the picture blurs.
bool InAFlatPatch(const PixelPicture& picture, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int nx = std::clamp(x + dx, 0, picture.width - 1), ny = std::clamp(y + dy, 0, picture.height - 1);
      if (picture.At(nx, ny) != picture.At(x, y)) return false;
    }
  }
  return true;
}

// How the screenshot's picture area differs from the picture: the pixels of
// the picture in flat patches, each looked at in the middle of the block it
// is scaled to, and how many of them are off by more than tolerance.
struct Comparison {
  int looked_at = 0;
  int off = 0;
};

Comparison Compare(const PixelPicture& shot, const PixelPicture& picture, int left, int top, int width, int height,
                   int tolerance) {
  Comparison result;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!InAFlatPatch(picture, x, y)) continue;
      int sx = left + (2 * x + 1) * width / (2 * picture.width);
      int sy = top + (2 * y + 1) * height / (2 * picture.height);
      ++result.looked_at;
      if (Difference(shot.At(sx, sy), picture.At(x, y)) > tolerance) ++result.off;
    }
  }
  return result;
}

TEST_F(TerminalOnX11Test, AVt340DrawsThePictureInSixels) {
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", directory_ / "SUNSET.GIF");
  PixelPicture picture;
  ASSERT_TRUE(testing::ShownPicture(directory_, "SUNSET.GIF", picture));
  ASSERT_TRUE(StartXterm("-ti vt340", std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY + " SUNSET.GIF"));
  // The information screen, in yellow (the VGA's, as near as the terminal's
  // colours have it), then the picture.
  PixelPicture shot;
  auto shows_yellow = [&] {
    if (!Shot(shot)) return false;
    return std::any_of(shot.pixels.begin(), shot.pixels.end(),
                       [](std::uint32_t p) { return p == 0xFFFF00u || p == 0xFFFF5Fu || p == 0xFFFF55u; });
  };
  ASSERT_TRUE(testing::WaitUntil(shows_yellow)) << "no information screen";
  Type("space");
  // A sixel picture keeps off the last row, lest it scroll the screen; it
  // fills the largest 4:3 area of whole cells of the rest, centred.
  PictureArea area = FitPicture(kColumns, kRows - 1, cell_width_, cell_height_);
  int left = area.column * cell_width_, top = area.row * cell_height_;
  int width = area.columns * cell_width_, height = area.rows * cell_height_;
  constexpr int kTolerance = 8;
  Comparison comparison;
  testing::WaitUntil([&] {
    if (!Shot(shot)) return false;
    comparison = Compare(shot, picture, left, top, width, height, kTolerance);
    return comparison.looked_at > 0 && comparison.off == 0;
  });
  // SUNSET has few flat patches among its gradients, but enough.
  ASSERT_GT(comparison.looked_at, 1000);
  EXPECT_EQ(comparison.off, 0) << "of " << comparison.looked_at << " pixels, off by more than " << kTolerance;
  // Black around the area, above and below it.
  EXPECT_EQ(shot.At(left + width / 2, top / 2), 0u);
  EXPECT_EQ(shot.At(left + width / 2, top + height + cell_height_ / 2), 0u);
  std::printf("%d of %d pixels off by more than %d; cells of %dx%d, picture %dx%d at %d,%d\n", comparison.off,
              comparison.looked_at, kTolerance, cell_width_, cell_height_, width, height, left, top);
}

// The bounds of what is not black in the screenshot's first width by height
// pixels: false when all is black.
bool LitBounds(const PixelPicture& shot, int width, int height, int& left, int& top, int& right, int& bottom) {
  left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < std::min(height, shot.height); ++y) {
    for (int x = 0; x < std::min(width, shot.width); ++x) {
      if (shot.At(x, y) == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  return right >= 0;
}

TEST_F(TerminalOnX11Test, KittyDrawsThePictureInItsGraphicsDirectlyAndThroughTmux) {
  if (!OnPath("kitty")) GTEST_SKIP() << "kitty is not installed";
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", directory_ / "SUNSET.GIF");
  PixelPicture picture;
  ASSERT_TRUE(testing::ShownPicture(directory_, "SUNSET.GIF", picture));
  const std::string program =
      std::string("RASTRON_FRONTEND=terminal RASTRON_GRAPHICS= ") + RASTRON_BINARY + " SUNSET.GIF";
  const std::string socket = directory_.filename().string() + "-kitty";
  struct Case {
    const char* name;
    std::string command;
    std::string space;  // what types Space into the program
  };
  const Case kCases[] = {
      {"directly", program, ""},
      // tmux as kitty's users have it: passthrough on, its status line off.
      {"through tmux",
       "tmux -L " + socket + " -f /dev/null new-session -s k 'TERM=tmux-256color " + program +
           "' \\; set -g allow-passthrough on \\; set -g status off",
       "tmux -L " + socket + " send-keys -t k Space"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartKitty(c.command));
    // The information screen, in yellow, then the picture.
    ASSERT_TRUE(InformationScreenShows()) << "no information screen";
    PixelPicture shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (c.space.empty()) {
      Type("space");
    } else {
      std::system((c.space + " 2>/dev/null").c_str());
    }
    // kitty scales the picture to the area itself: the area is where the
    // screen is lit, 4:3 to within a cell.
    constexpr int kTolerance = 8;
    Comparison comparison;
    int left = 0, top = 0, right = 0, bottom = 0;
    testing::WaitUntil([&] {
      if (!Shot(shot) || !LitBounds(shot, 800, 600, left, top, right, bottom)) return false;
      comparison = Compare(shot, picture, left, top, right - left + 1, bottom - top + 1, kTolerance);
      return comparison.looked_at > 0 && comparison.off == 0;
    });
    int width = right - left + 1, height = bottom - top + 1;
    EXPECT_NEAR(width * 3, height * 4, 4 * 40) << width << "x" << height;
    EXPECT_GT(width, 600) << "the picture should fill the 800 by 600 pixels' height or width";
    ASSERT_GT(comparison.looked_at, 1000);
    EXPECT_EQ(comparison.off, 0) << "of " << comparison.looked_at << " pixels, off by more than " << kTolerance;
    std::printf("%s: picture %dx%d at %d,%d, %d pixels compared\n", c.name, width, height, left, top,
                comparison.looked_at);
    if (!c.space.empty()) {
      // The picture is kitty's, not colour symbols in tmux's pane: the pane
      // holds blanks alone.
      std::string pane = ShellOutput("tmux -L " + socket + " capture-pane -p -t k 2>/dev/null");
      EXPECT_FALSE(pane.empty());
      EXPECT_EQ(pane.find_first_not_of(" \n"), std::string::npos) << pane;
    }
    StopXterm();
    std::system(("tmux -L " + socket + " kill-server 2>/dev/null").c_str());
  }
}

// The snapshot of frame k of file as a still picture, after the keys typed
// on it (a headless run).
bool FrameShown(const fs::path& directory, const std::string& file, int k, const std::string& keys,
                PixelPicture& picture) {
  fs::path snapshots = directory / "snapshots";
  fs::remove_all(snapshots);
  fs::create_directories(snapshots);
  std::string command = "cd '" + directory.string() + "' && printf ' " + keys +
                        "' | RASTRON_FRONTEND=headless RASTRON_SNAPSHOT=" + snapshots.string() + " " + RASTRON_BINARY +
                        " --frame " + std::to_string(k) + " " + file + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  return testing::ReadPngPicture(snapshots / (keys.empty() ? "0002.png" : "0003.png"), picture);
}

TEST_F(TerminalOnX11Test, KittyShowsEveryFrameWholeFromTheChangesSent) {
  if (!OnPath("kitty")) GTEST_SKIP() << "kitty is not installed";
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "BOUNCE.GIF", directory_ / "BOUNCE.GIF");
  // The sample's 24 frames, in their colours and greyed.
  constexpr int kFrames = 24;
  std::vector<PixelPicture> frames(kFrames), greyed(kFrames);
  for (int k = 0; k < kFrames; ++k) {
    ASSERT_TRUE(FrameShown(directory_, "BOUNCE.GIF", k, "", frames[static_cast<std::size_t>(k)]));
    ASSERT_TRUE(FrameShown(directory_, "BOUNCE.GIF", k, "G", greyed[static_cast<std::size_t>(k)]));
  }
  ASSERT_TRUE(StartKitty(std::string("RASTRON_FRONTEND=terminal RASTRON_GRAPHICS= ") + RASTRON_BINARY +
                         " --animate BOUNCE.GIF"));
  ASSERT_TRUE(InformationScreenShows()) << "no information screen";
  PixelPicture shot;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Type("space");
  // The frame a paused play shows, as kitty composed it from the changes:
  // one of the frames, whole, in the area the first frame took.
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int kTolerance = 8;
  auto best_match = [&](const std::vector<PixelPicture>& pictures) {
    int fewest = 1 << 30;
    if (!Shot(shot)) return fewest;
    for (const PixelPicture& picture : pictures) {
      Comparison c = Compare(shot, picture, left, top, right - left + 1, bottom - top + 1, kTolerance);
      if (c.looked_at > 1000) fewest = std::min(fewest, c.off);
    }
    return fewest;
  };
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (Shot(shot) && LitBounds(shot, 800, 600, left, top, right, bottom) && right - left > 600) break;
  }
  ASSERT_GT(right - left, 600) << "no picture";
  struct Step {
    const char* what;
    const char* key;
    bool grey;
  };
  // Two seconds of play between pauses: some thirty frames sent as changes.
  // (Played on after the grey, the frames bring back their own colours.)
  const Step kSteps[] = {
      {"paused", "space", false},
      {"played on and paused again", "space space", false},
      {"greyed while paused", "g", true},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    std::string keys = step.key;
    if (keys == "space space") {
      Type("space");
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
      keys = "space";
    }
    Type(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(best_match(step.grey ? greyed : frames), 0);
  }
  // Leaving the picture takes it away: the file list is not a frame.
  Type("Escape");
  Comparison left_behind;
  testing::WaitUntil([&] {
    if (!Shot(shot)) return false;
    left_behind = Compare(shot, frames[0], left, top, right - left + 1, bottom - top + 1, kTolerance);
    return left_behind.off > left_behind.looked_at / 2;
  });
  EXPECT_GT(left_behind.off, left_behind.looked_at / 2);
}

TEST_F(TerminalOnX11Test, TheTextScreenTakesTheVgaColoursWhereTheTerminalHasThem) {
  std::ofstream(directory_ / "A.GIF") << "GIF87a";
  struct Case {
    const char* options;       // xterm's: the terminal type, and what it answers
    std::uint32_t background;  // of the list's heading: light grey
    std::uint32_t text;        // yellow
  };
  const Case kCases[] = {
      // The VGA's own colours, exact.
      {"-tn xterm-direct", 0xAAAAAA, 0xFFFF55},
      // The nearest of the 256 colours: the grey ramp's 168, the cube's 255 and 95.
      {"-tn xterm-256color", 0xA8A8A8, 0xFFFF5F},
      // A type of eight colours on a terminal that answers for colour 255:
      // the 256 colours all the same.
      {"-tn xterm", 0xA8A8A8, 0xFFFF5F},
      // Eight colours, the terminal saying nothing of more: its own light
      // grey, yellow as bold brown.
      {"-tn xterm -xrm '*allowColorOps: false'", 0xE5E5E5, 0xFFFF00},
  };
  // The 80 by 25 screen stands in the middle of the 100 by 40 terminal; its
  // first row starts "Current Directory is ".
  const int left = (kColumns - 80) / 2, top = (kRows - 25) / 2;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    ASSERT_TRUE(StartXterm(c.options, std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY));
    const std::set<std::uint32_t> expected{c.background, c.text};
    PixelPicture shot;
    std::set<std::uint32_t> colours;
    testing::WaitUntil([&] {
      if (Shot(shot)) colours = ColoursOfCells(shot, left, top, 20);
      return colours == expected;
    });
    EXPECT_EQ(colours, expected);
    StopXterm();
  }
}

}  // namespace
}  // namespace rastron::pc
