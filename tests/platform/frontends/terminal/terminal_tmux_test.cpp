// The terminal front-end in a real terminal: programs run inside tmux, keys
// sent to them, and the screen read back with its colours.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/frontends/terminal/terminal_colours.h"
#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/render.h"
#include "support/binary_run.h"
#include "support/gif_builder.h"
#include "support/key_wait.h"
#include "support/png_picture.h"
#include "support/shell.h"
#include "support/signal_while_writing.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

namespace rastron::pc {
namespace {

using testing::HaveTmux;
using testing::ShellOutput;
using testing::WaitUntilWaitingForKey;

// One cell as tmux reports it: the character and its colours, written as
// "iN" for colour number N, "rgb:RRGGBB" for an exact colour, "" for the
// default.
struct PaneCell {
  std::string text;
  std::string foreground;
  std::string background;
  bool bold = false;
  bool reverse = false;  // the two colours swapped on the screen
};

// Reads the colours of one SGR sequence's parameters into the current state.
void ApplySgr(const std::vector<int>& p, PaneCell& state) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    auto extended = [&](std::string& colour) {
      if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
        colour = "i" + std::to_string(p[i + 2]);
        i += 2;
      } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
        std::array<char, 16> hex{};
        std::snprintf(hex.data(), hex.size(), "rgb:%02x%02x%02x", p[i + 2], p[i + 3], p[i + 4]);
        colour = hex.data();
        i += 4;
      }
    };
    if (v == 0)
      state = PaneCell{};
    else if (v == 1)
      state.bold = true;
    else if (v == 22)
      state.bold = false;
    else if (v == 7)
      state.reverse = true;
    else if (v == 27)
      state.reverse = false;
    else if (v >= 30 && v <= 37)
      state.foreground = "i" + std::to_string(v - 30);
    else if (v >= 90 && v <= 97)
      state.foreground = "i" + std::to_string(v - 90 + 8);
    else if (v == 39)
      state.foreground.clear();
    else if (v >= 40 && v <= 47)
      state.background = "i" + std::to_string(v - 40);
    else if (v >= 100 && v <= 107)
      state.background = "i" + std::to_string(v - 100 + 8);
    else if (v == 49)
      state.background.clear();
    else if (v == 38)
      extended(state.foreground);
    else if (v == 48)
      extended(state.background);
  }
}

// The cells of one line of capture-pane -e; tmux carries the colours over
// from the line before, so state comes in and goes out.
std::vector<PaneCell> ParseLine(std::string_view line, PaneCell& state) {
  std::vector<PaneCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = line.find('m', i);
      std::vector<int> params;
      std::stringstream numbers(std::string(line.substr(i + 2, end - i - 2)));
      std::string number;
      while (std::getline(numbers, number, ';')) params.push_back(number.empty() ? 0 : std::stoi(number));
      if (params.empty()) params.push_back(0);
      ApplySgr(params, state);
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    PaneCell cell = state;
    cell.text = std::string(line.substr(i, length));
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

// How tmux reports a PC text colour on a terminal of 256 colours: the
// nearest of the palette's cube and greys.
std::string Cube(int pc_colour) { return "i" + std::to_string(NearestCubeColour(TextColourRgb(pc_colour))); }

// A tmux server of the test's own with one session.
class TerminalTmuxTest : public ::testing::Test, protected testing::TmuxSession {
 protected:
  void SetUp() override {
    directory_ = testing::NewTemporaryDirectory("rastron-tmux-");
    ASSERT_FALSE(directory_.empty());
    socket_ = directory_.filename().string();
  }
  void TearDown() override {
    Tmux("kill-server");
    std::filesystem::remove_all(directory_);
  }

  // Starts command in a session of columns by rows with TERM=term; when it
  // ends, the terminal's modes are printed and then its exit status.
  void Start(const std::string& command, const std::string& term, int columns = 80, int rows = 25) {
    std::filesystem::path script = directory_ / "run.sh";
    // The shell outlives a Ctrl+C to its program to tell the exit status.
    std::ofstream(script) << "cd '" << directory_.string() << "'\ntrap 'echo' INT\n"
                          << "TERM=" << term << " LANG=C.UTF-8 " << command << "\n"
                          << "status=$?\n"
                          << "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo|isig|ixon)$' | tr '\\n' ' '\n"
                          << "echo\necho EXIT=$status\nsleep 60\n";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -s t 'sh " +
         script.string() + "'");
  }

  // Starts RASTRON on the terminal front-end, pictures in colour symbols.
  void StartRastron(const std::string& term, int columns = 80, int rows = 25) {
    Start(std::string("RASTRON_FRONTEND=terminal RASTRON_GRAPHICS=symbols ") + RASTRON_BINARY, term, columns, rows);
  }
  // From the file list to the first file's information screen and on to its
  // picture; false when the picture never came.
  bool ViewFirstPicture() {
    SendKeys("Enter");
    if (!WaitFor("Press any key to view GIF")) return false;
    SendKeys("Space");
    return testing::WaitUntil([&] { return Screen().find("Image Size") == std::string::npos; });
  }

  std::string ColouredScreen() { return Tmux("capture-pane -p -e -t t"); }

  // Waits until the program has drawn all it draws and waits for a key, and
  // the pane shows the last of it (two looks 150 ms apart agree).
  void SettleScreen() {
    testing::WaitUntilWaitingForKey(ProgramPid());
    std::string screen = ColouredScreen(), last;
    for (int i = 0; i < 200 && screen != last; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      last = screen;
      screen = ColouredScreen();
    }
  }
  // The cells of one row (0-based) of the screen.
  std::vector<PaneCell> Cells(int row) {
    std::stringstream lines(ColouredScreen());
    std::string line;
    PaneCell state;
    std::vector<PaneCell> cells;
    for (int i = 0; i <= row && std::getline(lines, line); ++i) cells = ParseLine(line, state);
    return cells;
  }

  // The process the session's shell runs.
  std::string ProgramPid() {
    std::string shell = PanePid();
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    std::string pid;
    children >> pid;
    return pid;
  }

  std::filesystem::path directory_;
};

const std::string kProbe = RASTRON_TERMINAL_PROBE;

// Whether the process has ended and only waits for its parent to notice.
bool ProcessIsZombie(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.compare(after_name, 3, ") Z") == 0;
}

#define REQUIRE_TMUX() \
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed"

TEST_F(TerminalTmuxTest, ShowsEveryCharacterOfCodePage437) {
  REQUIRE_TMUX();
  Start(kProbe, "screen");
  ASSERT_TRUE(WaitFor("keys:"));
  std::stringstream lines(Screen());
  std::string line;
  for (int row = 0; row < 16 && std::getline(lines, line); ++row) {
    SCOPED_TRACE(row);
    std::string expected;
    for (int column = 0; column < 16; ++column)
      AppendUtf8(expected, kCp437ToUnicode[static_cast<std::size_t>(row * 16 + column)]);
    PaneCell state;
    std::vector<PaneCell> cells = ParseLine(line, state);
    ASSERT_GE(cells.size(), 16u);
    std::string shown;
    for (int column = 0; column < 16; ++column) shown += cells[static_cast<std::size_t>(column)].text;
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(TerminalTmuxTest, ShowsThePcColoursOnEachKindOfTerminal) {
  REQUIRE_TMUX();
  struct Case {
    const char* term;
    ColourScheme scheme;
  };
  const Case kCases[] = {
      {"screen", ColourScheme::Eight},
      {"screen-16color", ColourScheme::Sixteen},
      {"tmux-256color", ColourScheme::Cube256},
      {"xterm-direct", ColourScheme::Direct},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    if (ShellOutput(std::string("infocmp ") + c.term + " >/dev/null 2>&1 && echo yes").empty()) continue;
    Start(kProbe, c.term);
    ASSERT_TRUE(WaitFor("keys:"));
    for (int background = 0; background < 8; ++background) {
      std::vector<PaneCell> cells = Cells(16 + background);
      ASSERT_GE(cells.size(), 16u);
      for (int colour = 0; colour < 16; ++colour) {
        if (colour == background) continue;  // drawn as a blank
        SCOPED_TRACE(::testing::Message() << "colour " << colour << " on " << background);
        const PaneCell& cell = cells[static_cast<std::size_t>(colour)];
        EXPECT_EQ(cell.text, "X");
        if (c.scheme == ColourScheme::Direct) {
          std::array<char, 16> hex{};
          std::snprintf(hex.data(), hex.size(), "rgb:%06x", TextColourRgb(colour));
          if (colour != 0) {
            EXPECT_EQ(cell.foreground, hex.data());
          }
          std::snprintf(hex.data(), hex.size(), "rgb:%06x", TextColourRgb(background));
          if (background != 0) {
            EXPECT_EQ(cell.background, hex.data());
          }
        } else if (c.scheme == ColourScheme::Eight) {
          EXPECT_EQ(cell.foreground, "i" + std::to_string(AnsiColour(colour) & 7));
          EXPECT_EQ(cell.bold, colour >= 8);
          EXPECT_EQ(cell.background, "i" + std::to_string(AnsiColour(background)));
        } else if (c.scheme == ColourScheme::Cube256) {
          EXPECT_EQ(cell.foreground, Cube(colour));
          EXPECT_EQ(cell.background, Cube(background));
        } else {
          EXPECT_EQ(cell.foreground, "i" + std::to_string(AnsiColour(colour)));
          EXPECT_EQ(cell.background, "i" + std::to_string(AnsiColour(background)));
        }
      }
    }
    SendKeys("q");
    ASSERT_TRUE(WaitFor("EXIT=0"));
    // The next case starts a session of the same name on the same socket:
    // only once this server is gone.
    Tmux("kill-server");
    ASSERT_TRUE(testing::WaitUntil([&] { return Tmux("has-session -t t && echo alive").empty(); }));
  }
}

TEST_F(TerminalTmuxTest, DecodesKeysIntoPcCodes) {
  REQUIRE_TMUX();
  Start(kProbe, "screen");
  ASSERT_TRUE(WaitFor("keys:"));
  SendKeys("a Enter Escape");
  // The Escape taken alone, not as Alt with the keys that follow.
  ASSERT_TRUE(WaitFor("97 13 27"));
  SendKeys("Up Down Home End PPage NPage IC DC F1 F12 M-x M-a BSpace Tab é C-a");
  const std::string expected = "97 13 27 0 72 0 80 0 71 0 79 0 73 0 81 0 82 0 83 0 59 0 134 0 45 0 30 8 9 130 1";
  ASSERT_TRUE(WaitFor(expected));
  SendKeys("q");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  // The last screen stays readable after the end.
  EXPECT_NE(Screen().find(expected), std::string::npos);
}

TEST_F(TerminalTmuxTest, RestoresTheTerminalWhateverEndsTheProgram) {
  REQUIRE_TMUX();
  struct Case {
    const char* name;
    const char* signal;  // sent with kill, or empty for Ctrl+C
    const char* exit;
  };
  const Case kCases[] = {
      {"hang-up", "HUP", "EXIT=129"}, {"termination", "TERM", "EXIT=143"}, {"quit", "QUIT", "EXIT=131"},
      {"crash", "SEGV", "EXIT=139"},  {"Ctrl+C", "", "EXIT=130"},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A server of its own for each case: the last one may still be going away.
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    Start(kProbe, "screen");
    ASSERT_TRUE(WaitFor("keys:"));
    if (*c.signal == '\0') {
      SendKeys("C-c");
    } else {
      ShellOutput(std::string("kill -") + c.signal + " " + ProgramPid());
    }
    ASSERT_TRUE(WaitFor(c.exit));
    std::string screen = Screen();
    EXPECT_NE(screen.find("ixon isig icanon echo"), std::string::npos) << screen;
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}'"), "01\n");
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, RunTimeErrorReportStaysReadable) {
  REQUIRE_TMUX();
  Start(kProbe + " error", "screen");
  ASSERT_TRUE(WaitFor("EXIT=100"));
  std::string screen = Screen();
  EXPECT_EQ(screen.rfind("File open error...\nRuntime error 100 at ", 0), 0u) << screen;
  EXPECT_NE(screen.find("ixon isig icanon echo"), std::string::npos) << screen;
}

TEST_F(TerminalTmuxTest, ShowsAPictureInColourSymbolsThenTheTextAgain) {
  REQUIRE_TMUX();
  Start("RASTRON_GRAPHICS= " + kProbe + " picture", "tmux-256color", 100, 30);
  std::vector<PaneCell> cells;
  testing::WaitUntil([&] {
    cells = Cells(15);
    return cells.size() >= 90;
  });
  // A 4:3 picture in 100 by 30 cells of 1:2 is 80 cells wide, centred, in
  // bands of 4 cells: colour 0 (black), 1 (blue), 2...
  ASSERT_GE(cells.size(), 90u);
  // Outside it, the black of the monitor's border; inside, the nearest of the
  // 256 colours to black, blue (0,0,170) and brown (170,85,0).
  struct Case {
    int column;
    const char* background;
  };
  for (const Case& c : {Case{9, "i16"}, Case{12, "i16"}, Case{16, "i19"}, Case{40, "i130"}}) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(cells[static_cast<std::size_t>(c.column)].background, c.background);
  }
  SendKeys("x");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  EXPECT_NE(Screen().find("after the picture"), std::string::npos);
}

TEST_F(TerminalTmuxTest, AsksForALargerTerminalAndGoesOnWhenItIs) {
  REQUIRE_TMUX();
  Start(kProbe, "screen", 60, 20);
  ASSERT_TRUE(WaitFor("Please enlarge the terminal to 80x24 (it is 60x20)."));
  Tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(WaitFor("keys:"));
  SendKeys("q");
  EXPECT_TRUE(WaitFor("EXIT=0"));
}

TEST_F(TerminalTmuxTest, KeysTypedWhileTheRequestToEnlargeShowsActOnceTheScreenIsBack) {
  REQUIRE_TMUX();
  struct Case {
    const char* keys;
    const char* codes;
  };
  const Case kCases[] = {{"a", "97"}, {"End", "0 79"}, {"x Home y", "120 0 71 121"}};
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    Start(kProbe, "screen");
    ASSERT_TRUE(WaitFor("keys:"));
    Tmux("resize-window -t t -x 70 -y 20");
    ASSERT_TRUE(WaitFor("Please enlarge the terminal"));
    SendKeys(c.keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Tmux("resize-window -t t -x 80 -y 24");
    // No further key: the codes show as soon as the screen is back.
    EXPECT_TRUE(WaitFor(c.codes));
    SendKeys("q");
    ASSERT_TRUE(WaitFor("EXIT=0"));
    Tmux("kill-server");
  }
}

// The RGB value of a colour as tmux reports it; false for the default colour
// and for the first 16, which each terminal sets its own way.
bool ReportedRgb(const std::string& colour, std::uint32_t& rgb) {
  if (colour.rfind("rgb:", 0) == 0) {
    rgb = static_cast<std::uint32_t>(std::stoul(colour.substr(4), nullptr, 16));
    return true;
  }
  if (colour.rfind('i', 0) != 0) return false;
  int number = std::stoi(colour.substr(1));
  if (number < 16) return false;
  rgb = CubeColourRgb(number);
  return true;
}

// The colours of the snapshot's pixels under the cell at (column, row) of a
// picture of area.columns by area.rows cells, a pixel's width around it too.
std::vector<std::uint32_t> ColoursUnder(const testing::PixelPicture& shown, const PictureArea& area, int column,
                                        int row) {
  std::vector<std::uint32_t> colours;
  int left = column * shown.width / area.columns - 1, right = (column + 1) * shown.width / area.columns + 1;
  int top = row * shown.height / area.rows - 1, bottom = (row + 1) * shown.height / area.rows + 1;
  for (int y = std::max(top, 0); y < std::min(bottom, shown.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, shown.width); ++x) colours.push_back(shown.At(x, y));
  }
  return colours;
}

// Whether colour lies within the components' range of colours, widened by
// slack on each side.
bool WithinRange(std::uint32_t colour, const std::vector<std::uint32_t>& colours, int slack) {
  for (int shift : {16, 8, 0}) {
    int value = static_cast<int>((colour >> shift) & 0xFF), least = 255, most = 0;
    for (std::uint32_t c : colours) {
      least = std::min(least, static_cast<int>((c >> shift) & 0xFF));
      most = std::max(most, static_cast<int>((c >> shift) & 0xFF));
    }
    if (value < least - slack || value > most + slack) return false;
  }
  return true;
}

TEST_F(TerminalTmuxTest, PicturesKeepTheirColoursWithAndWithoutTrueColour) {
  REQUIRE_TMUX();
  struct Case {
    const char* file;
    const char* settings;
    bool true_colour;
  };
  const Case kCases[] = {
      {"SUNSET.GIF", "env -u COLORTERM", false},
      {"CHECKER.GIF", "env -u COLORTERM", false},
      {"SUNSET.GIF", "COLORTERM=truecolor", true},
      {"CHECKER.GIF", "COLORTERM=truecolor", true},
  };
  // tmux's pane tells no cell size: the picture is drawn for cells of 8 by
  // 16 pixels, 67 columns of the 80 and all 25 rows.
  const PictureArea area = FitPicture(80, 25, 8, 16);
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.file << " " << c.settings);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / c.file, directory_ / c.file,
                               std::filesystem::copy_options::overwrite_existing);
    testing::PixelPicture shown;
    ASSERT_TRUE(testing::ShownPicture(directory_, c.file, shown));
    Start(std::string(c.settings) + " RASTRON_FRONTEND=terminal RASTRON_GRAPHICS= " + RASTRON_BINARY + " " + c.file,
          "tmux-256color");
    ASSERT_TRUE(WaitFor("Press any key to view GIF"));
    SendKeys("Space");
    ASSERT_TRUE(WaitUntilGone("Image Size"));
    SettleScreen();
    std::set<std::string> picture_colours;
    int wrong = 0;
    for (int row = 0; row < area.rows; ++row) {
      std::vector<PaneCell> cells = Cells(row);
      ASSERT_GE(cells.size(), static_cast<std::size_t>(area.column + area.columns)) << row;
      for (int column = 0; column < area.columns; ++column) {
        const PaneCell& cell = cells[static_cast<std::size_t>(area.column + column)];
        std::vector<std::uint32_t> under = ColoursUnder(shown, area, column, row);
        // A blank shows its background alone, a full block its foreground;
        // reversed, the two change places.
        const std::string& paper = cell.reverse ? cell.foreground : cell.background;
        const std::string& ink = cell.reverse ? cell.background : cell.foreground;
        std::vector<const std::string*> used;
        if (cell.text != "\u2588") used.push_back(&paper);
        if (cell.text != " ") used.push_back(&ink);
        for (const std::string* colour : used) {
          picture_colours.insert(*colour);
          std::uint32_t rgb = 0;
          bool good =
              ReportedRgb(*colour, rgb) && (c.true_colour ? colour->rfind("rgb:", 0) == 0 : colour->rfind("i", 0) == 0);
          if (good && c.true_colour) {
            // Between the colours under the cell (libchafa mixes them).
            good = WithinRange(rgb, under, 3);
          } else if (good) {
            // The nearest of the 256 to one of the colours under the cell.
            good = std::any_of(under.begin(), under.end(),
                               [&](std::uint32_t p) { return CubeColourRgb(NearestCubeColour(p)) == rgb; });
          }
          if (!good && ++wrong <= 5) ADD_FAILURE() << "cell " << column << "," << row << ": " << *colour;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    if (std::string(c.file) == "CHECKER.GIF" && !c.true_colour) {
      std::set<std::string> expected;
      for (std::uint32_t p : shown.pixels) expected.insert("i" + std::to_string(NearestCubeColour(p)));
      EXPECT_EQ(expected.size(), 2u);
      EXPECT_EQ(picture_colours, expected);
    }
    SendKeys("Escape");
    Tmux("kill-server");
  }
}

// The bytes of base64 text.
std::string FromBase64(std::string_view text) {
  std::string bytes;
  unsigned int bits = 0;
  int count = 0;
  for (char c : text) {
    int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<unsigned int>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// The picture that the last kitty transmission in bytes carries, after its
// keys: its chunks' payloads joined, base64 decoded and uncompressed.
bool LastKittyPicture(std::string_view bytes, std::string& keys, std::string& pixels) {
  std::size_t start = bytes.rfind("\x1b_Ga=T");
  if (start == std::string_view::npos) return false;
  std::string payload;
  for (std::size_t at = start; at != std::string_view::npos; at = bytes.find("\x1b_G", at + 1)) {
    std::size_t semicolon = bytes.find(';', at);
    std::size_t end = bytes.find("\x1b\\", at);
    if (semicolon == std::string_view::npos || end == std::string_view::npos) return false;
    if (at == start) keys = std::string(bytes.substr(at + 3, semicolon - at - 3));
    payload += bytes.substr(semicolon + 1, end - semicolon - 1);
    if (bytes.substr(at, semicolon - at).find("m=0") != std::string_view::npos) break;
  }
  std::string packed = FromBase64(payload);
  pixels.assign(320 * 200 * 3, '\0');
  uLongf length = pixels.size();
  return uncompress(reinterpret_cast<Bytef*>(pixels.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                    packed.size()) == Z_OK &&
         length == pixels.size();
}

// A pane of a tmux server inside another server's pane, whose client runs
// in a terminal of type client_term; script records what the inner server
// sends its client's terminal.
TEST_F(TerminalTmuxTest, KittyGraphicsPassThroughTmuxToATerminalThatSpeaksThem) {
  REQUIRE_TMUX();
  if (ShellOutput("infocmp xterm-kitty >/dev/null 2>&1 && echo yes").empty()) GTEST_SKIP() << "no xterm-kitty entry";
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF",
                             directory_ / "SUNSET.GIF");
  testing::PixelPicture shown;
  ASSERT_TRUE(testing::ShownPicture(directory_, "SUNSET.GIF", shown));
  struct Case {
    const char* name;
    const char* client_term;
    const char* passthrough;
    bool kitty;
  };
  const Case kCases[] = {
      {"kitty's terminal, passthrough on", "xterm-kitty", "on", true},
      {"kitty's terminal, passthrough off", "xterm-kitty", "off", false},
      {"another terminal, passthrough on", "xterm-256color", "on", false},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    const std::string outer = socket_ + "-outer";
    std::filesystem::path record = directory_ / "record";
    std::filesystem::remove(record);
    // The program starts once the client is there, and asks the server.
    std::ofstream(directory_ / "run.sh")
        << "cd '" << directory_.string() << "'\n"
        << "while [ -z \"$(tmux display -p '#{client_termname}')\" ]; do sleep 0.1; done\n"
        << "TERM=tmux-256color LANG=C.UTF-8 RASTRON_FRONTEND=terminal RASTRON_GRAPHICS= " << RASTRON_BINARY
        << " SUNSET.GIF\nsleep 60\n";
    Tmux("new-session -d -x 80 -y 25 -s t 'sh " + (directory_ / "run.sh").string() + "'");
    Tmux(std::string("set -g allow-passthrough ") + c.passthrough);
    ShellOutput("LANG=C.UTF-8 tmux -u -L " + outer +
                " -f /dev/null new-session -d -x 80 -y 25 -s o \"TERM=" + c.client_term + " script -qfc 'tmux -u -L " +
                socket_ + " attach -t t' " + record.string() + "\" 2>/dev/null");
    ASSERT_TRUE(WaitFor("Press any key to view GIF"));
    SendKeys("Space");
    std::string keys, pixels;
    // Where no kitty picture may come, the test looks for one for 4 seconds.
    bool got = testing::WaitUntil([&] { return LastKittyPicture(testing::Slurp(record), keys, pixels); },
                                  c.kitty ? testing::kPatience : std::chrono::milliseconds(4000));
    if (!c.kitty) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_EQ(testing::Slurp(record).find("\x1b_G"), std::string::npos);
      // The picture in colour symbols instead, in the pane.
      EXPECT_EQ(Screen().find("Image Size"), std::string::npos);
    } else {
      ASSERT_TRUE(got) << "no kitty picture reached the client's terminal";
      // The window is 80 by 24 under tmux's status line: the 4:3 area of cells
      // of 8 by 16 is 64 columns from column 8, and all 24 rows.
      EXPECT_EQ(keys.rfind("a=T,f=24,o=z,s=320,v=200,c=64,r=24,", 0), 0u) << keys;
      std::string record_bytes = testing::Slurp(record);
      EXPECT_NE(record_bytes.find("\x1b"
                                  "7\x1b[1;9H"),
                std::string::npos)
          << "the cursor is not put on the area";
      int wrong = 0;
      for (int i = 0; i < 320 * 200; ++i) {
        auto component = [&](int k) {
          return static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[static_cast<std::size_t>(i * 3 + k)]));
        };
        std::uint32_t rgb = (component(0) << 16) | (component(1) << 8) | component(2);
        if (rgb != shown.pixels[static_cast<std::size_t>(i)]) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";
    }
    SendKeys("Escape");
    ShellOutput("tmux -L " + outer + " kill-server 2>/dev/null");
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, RastronRunsAndEndsCleanly) {
  REQUIRE_TMUX();
  std::ofstream(directory_ / "A.GIF") << "GIF87a";
  Start(std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY, "screen");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  ASSERT_TRUE(WaitUntilWaitingForKey(ProgramPid()));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  EXPECT_NE(Screen().find("ixon isig icanon echo"), std::string::npos) << Screen();
}

// Whether this process may make a mount namespace of its own (as root).
bool CanUnshareMounts() { return std::system("unshare -m true >/dev/null 2>&1") == 0; }

TEST_F(TerminalTmuxTest, EachRefusalSaysWhyAndLeavesNothingBehind) {
  REQUIRE_TMUX();
  struct Case {
    const char* settings;  // put before the program
    const char* term;
    const char* redirect;  // put after it
    const char* why;
    bool without_locales;  // no locale installed at all
  };
  const Case kCases[] = {
      {"", "screen", "", "needs a UTF-8 locale, and none is installed (install C.UTF-8", true},
      {"", "dumb", "", "(TERM=dumb) cannot place the cursor", false},
      {"", "no-such-terminal", "", "TERM=no-such-terminal is not known here", false},
      // Control characters in TERM reach the terminal as question marks.
      {"", "'x\x1b]0;PWNED\ay'", "", "TERM=x?]0;PWNED?y is not known here", false},
      // Without a controlling terminal, and neither standard stream one.
      {"setsid -w env", "screen", "</dev/null >/dev/null", "needs a terminal: none is on standard input or output",
       false},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    if (c.without_locales && !CanUnshareMounts()) continue;
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    // What the program writes to the terminal is recorded by script, a
    // terminal of its own between the program and tmux's.
    std::string program = std::string(c.settings) + " RASTRON_FRONTEND=terminal " + RASTRON_BINARY + " " + c.redirect;
    if (c.without_locales) {
      program = "unshare -m sh -c \"mount -t tmpfs none /usr/lib/locale && " + program + "\"";
    }
    std::filesystem::remove(directory_ / "typescript");
    Start("script -qfec '" + program + "' typescript", c.term, 120, 40);
    ASSERT_TRUE(WaitFor("EXIT=1"));
    std::string screen = Screen();
    EXPECT_NE(screen.find(c.why), std::string::npos) << screen;
    // Under the sanitizers, a leak or other fault would be reported here.
    EXPECT_EQ(screen.find("Sanitizer"), std::string::npos) << screen;
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}'"), "01\n");
    EXPECT_EQ(Tmux("display -p -t t '#{pane_title}'").find("PWNED"), std::string::npos);
    // Between script's first and last lines: the message alone, no query
    // and no control sequence before it.
    std::string recorded = testing::Slurp(directory_ / "typescript");
    std::size_t first_end = recorded.find('\n');
    std::size_t last_start = recorded.rfind("\nScript done");
    ASSERT_NE(first_end, std::string::npos) << recorded;
    ASSERT_NE(last_start, std::string::npos) << recorded;
    std::string written = recorded.substr(first_end + 1, last_start - first_end);
    EXPECT_EQ(written.rfind("rastron: ", 0), 0u) << written;
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, WithoutAUtf8LocaleNamedTheCLibrarysOwnServes) {
  REQUIRE_TMUX();
  struct Case {
    const char* name;
    const char* settings;  // put before the program
  };
  const Case kCases[] = {
      {"a UTF-8 locale named but not installed", "LANG=xx_YY.UTF-8"},
      {"LANG=C", "LANG=C"},
      {"LC_ALL=C over a UTF-8 LANG", "LC_ALL=C"},
      {"no locale named at all", "env -u LANG -u LC_ALL -u LC_CTYPE"},
  };
  // The probe's first row: codes 0 to 15, drawn with their Unicode characters.
  std::string first_row;
  for (int code = 0; code < 16; ++code) AppendUtf8(first_row, kCp437ToUnicode[static_cast<std::size_t>(code)]);
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    Start(std::string(c.settings) + " " + kProbe, "screen");
    ASSERT_TRUE(WaitFor("keys:"));
    EXPECT_EQ(Screen().rfind(first_row, 0), 0u) << Screen();
    // A character beyond ASCII is read whole.
    SendKeys("é");
    EXPECT_TRUE(WaitFor("130"));
    SendKeys("q");
    ASSERT_TRUE(WaitFor("EXIT=0"));
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, ATerminalGoneWithoutAHangUpSignalEndsTheProgram) {
  REQUIRE_TMUX();
  // The parent ignores the hang-up signal, as a wrapper script may; the
  // terminal closes under the program.
  struct Case {
    const char* name;
    std::string command;
    const char* ready;
  };
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "RINGS.GIF",
                             directory_ / "RINGS.GIF");
  const Case kCases[] = {
      {"waiting for a key", kProbe, "keys:"},
      {"at the file list", std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY, "Current Directory is"},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    std::filesystem::path status = directory_ / "status";
    std::filesystem::remove(status);
    std::filesystem::path script = directory_ / "ignore-hup.sh";
    std::ofstream(script) << "cd '" << directory_.string() << "'\ntrap '' HUP\n"
                          << "TERM=screen LANG=C.UTF-8 " << c.command << "\n"
                          << "echo $? > '" << status.string() << "'\n";
    Tmux("new-session -d -x 80 -y 25 -s t 'sh " + script.string() + "'");
    ASSERT_TRUE(WaitFor(c.ready));
    std::string pid = ProgramPid();
    ASSERT_FALSE(pid.empty());
    Tmux("kill-pane -t t");
    auto gone = [&] { return !std::filesystem::exists("/proc/" + pid + "/stat") || ProcessIsZombie(pid); };
    EXPECT_TRUE(testing::WaitUntil(gone)) << "still running after the terminal went away";
    testing::WaitUntil([&] { return std::filesystem::exists(status); });
    std::string code;
    std::ifstream(status) >> code;
    EXPECT_EQ(code, "129");
    if (!gone()) ShellOutput("kill -KILL " + pid);
    Tmux("kill-server");
  }
}

// The colours of the cells of one row, as a set of "foreground/background".
std::vector<std::string> ColoursOf(const std::vector<PaneCell>& cells) {
  std::vector<std::string> colours;
  for (const PaneCell& cell : cells) colours.push_back(cell.foreground + "/" + cell.background);
  return colours;
}

TEST_F(TerminalTmuxTest, AUserListsViewsRecoloursAndPlotsAPicture) {
  REQUIRE_TMUX();
  for (const char* name : {"CHECKER.GIF", "MANDEL.GIF", "RINGS.GIF", "SUNSET.GIF"}) {
    std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / name, directory_ / name);
  }
  StartRastron("tmux-256color");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  // The highlight: yellow on magenta, the other names blue on light grey.
  auto name_cell = [&](int column) { return Cells(2)[static_cast<std::size_t>(column)]; };
  EXPECT_EQ(name_cell(2).foreground, Cube(14));
  EXPECT_EQ(name_cell(2).background, Cube(5));
  SendKeys("Right Right Right");
  ASSERT_TRUE(WaitFor("SUNSET.GIF"));
  testing::WaitUntil([&] { return name_cell(50).background == Cube(5); });
  EXPECT_EQ(name_cell(50).background, Cube(5));
  EXPECT_EQ(name_cell(2).background, Cube(7));

  SendKeys("Enter");
  ASSERT_TRUE(WaitFor("Image Size is 320 x 200 in 256 colors"));
  EXPECT_EQ(Cells(3)[20].foreground, Cube(14));

  // The picture, in colour symbols; then grey, then the file's colours again.
  SendKeys("Space");
  ASSERT_TRUE(WaitUntilGone("Image Size"));
  // The picture is drawn as it is decoded: its colours are taken once it is
  // whole, so that a frame drawn before the last one does not count as the
  // file's colours.
  SettleScreen();
  std::vector<std::string> colours = ColoursOf(Cells(12));
  ASSERT_FALSE(colours.empty());
  SendKeys("g");
  std::vector<std::string> grey = colours;
  testing::WaitUntil([&] {
    grey = ColoursOf(Cells(12));
    return grey != colours;
  });
  EXPECT_NE(grey, colours) << "grey scale changed nothing on the screen";
  SendKeys("c");
  std::vector<std::string> back = grey;
  testing::WaitUntil([&] {
    back = ColoursOf(Cells(12));
    return back == colours;
  });
  EXPECT_EQ(back, colours) << "the file's colours did not come back";

  // The plot: the dialog, six pens, the first mode, and the pen order box.
  SendKeys("d");
  ASSERT_TRUE(WaitFor("Number of pens that your plotter can hold...6"));
  SendKeys("Enter Enter");
  ASSERT_TRUE(WaitFor("Press any key to begin plot... ESC key to abort..."));
  SendKeys("Space");
  ASSERT_TRUE(WaitFor("Pen Order >>>"));
  EXPECT_NE(Screen().find("Plotting...Black...Blue...Green...Cyan...Red...Violet...Yellow..."), std::string::npos);
  EXPECT_EQ(Cells(12)[30].background, Cube(4));
  EXPECT_TRUE(std::filesystem::exists(directory_ / "SUNSET.RX1"));
  SendKeys("Space");
  ASSERT_TRUE(WaitUntilGone("Pen Order >>>"));
  ASSERT_TRUE(WaitUntilWaitingForKey(ProgramPid()));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
}

// A 1 by 1 GIF file, enough for the list and the information screen.
void WriteTinyGif(const std::filesystem::path& path) {
  const unsigned char bytes[] = {'G', 'I',  'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0,    0, 255, 255,
                                 255, 0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, 0x3B};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Where standard output (or standard input too) is redirected, the program
// left to choose still shows its screen on the terminal and reads its keys
// there, and nothing of the screen goes into the redirection.
TEST_F(TerminalTmuxTest, RedirectedStreamsLeaveTheScreenOnTheTerminal) {
  REQUIRE_TMUX();
  WriteTinyGif(directory_ / "A.GIF");
  struct Case {
    const char* name;
    const char* before;  // around the program in a shell of its own
    const char* after;
    const char* beyond;  // after that shell
  };
  const Case kCases[] = {
      {"standard output into a pipe", "", "", " | cat > redirected"},
      {"standard output into a file", "", " > redirected", ""},
      {"nothing on standard input, standard output into a pipe", "", " < /dev/null", " | cat > redirected"},
      {"keys from a pipe", "printf '' | ", "", ""},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    std::filesystem::remove(directory_ / "status");
    std::filesystem::remove(directory_ / "redirected");
    Start(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u RASTRON_FRONTEND sh -c \"") + c.before + RASTRON_BINARY +
              c.after + "; echo \\$? > status\"" + c.beyond,
          "tmux-256color");
    ASSERT_TRUE(WaitFor("Current Directory is"));
    SendKeys("Enter");
    ASSERT_TRUE(WaitFor("Image Size is   1 x   1"));
    SendKeys("Escape");
    ASSERT_TRUE(WaitFor("Current Directory is"));
    SendKeys("Escape");
    ASSERT_TRUE(WaitFor("EXIT="));
    std::string status;
    std::ifstream(directory_ / "status") >> status;
    EXPECT_EQ(status, "0");
    EXPECT_NE(Screen().find("ixon isig icanon echo"), std::string::npos) << Screen();
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}'"), "01\n");
    if (c.after[0] != '\0' || c.beyond[0] != '\0') {
      EXPECT_EQ(testing::Slurp(directory_ / "redirected"), "");
    }
    Tmux("kill-server");
  }
}

// --frontend and --graphics win over the settings they stand for.
TEST_F(TerminalTmuxTest, TheFrontendAndGraphicsOptionsWinOverTheirSettings) {
  REQUIRE_TMUX();
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF",
                             directory_ / "SUNSET.GIF");
  Start(std::string("RASTRON_FRONTEND=headless ") + RASTRON_BINARY + " --frontend terminal", "tmux-256color");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  Tmux("kill-server");

  // In tmux, kitty graphics would show nothing; the symbols show the picture.
  socket_ += "-graphics";
  Start(std::string("RASTRON_FRONTEND=window RASTRON_GRAPHICS=kitty ") + RASTRON_BINARY +
            " --frontend=terminal --graphics symbols SUNSET.GIF",
        "tmux-256color");
  ASSERT_TRUE(WaitFor("Image Size is 320 x 200"));
  SendKeys("Space");
  std::vector<std::string> colours;
  testing::WaitUntil([&] {
    colours = ColoursOf(Cells(12));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours.size() > 4;
  });
  EXPECT_GT(colours.size(), 4u) << Screen();
  SendKeys("Escape");
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
}

TEST_F(TerminalTmuxTest, NamesWithControlBytesAndBadUtf8AreShownAsHarmlessGlyphs) {
  REQUIRE_TMUX();
  // Each name would do something to a terminal if its bytes reached it.
  const char* kNames[] = {
      "\x1b]0;PWNED\x07.gif",      // set the window title
      "\x1b[31;42mRED.gif",        // colours
      "\x1b[2J\x1b[H.gif",         // clear the screen, cursor home
      "\x1b[?25h\x1b[?1049l.gif",  // show the cursor, leave the alternate screen
      "\x1b[30;100H@.gif",         // move the cursor off the list
      "bell\x07\x08\x0d\x0a.gif",  // bell, backspace, carriage return, line feed
      "\xc2\x9b"
      "2J csi.gif",  // a C1 control, as valid UTF-8
      "\x9b"
      "31m \xff\xfe.gif",  // bytes that are not UTF-8
  };
  for (const char* name : kNames) WriteTinyGif(directory_ / name);
  Start(std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY, "tmux-256color", 100, 30);
  ASSERT_TRUE(WaitFor("Current Directory is"));
  ASSERT_TRUE(WaitUntilWaitingForKey(ProgramPid()));
  std::string screen = Screen();
  // The escape character shows as its code page 437 arrow, the other
  // control bytes as their symbols, bad bytes as question marks.
  EXPECT_NE(screen.find("\u2190]0;PWNED\u2022.gif"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2190[31;42mRED.g\u00bb"), std::string::npos) << screen;
  EXPECT_NE(screen.find("bell\u2022\u25d8\u266a\u25d9.gif"), std::string::npos) << screen;
  EXPECT_NE(screen.find("?2J csi.gif"), std::string::npos) << screen;
  EXPECT_EQ(Tmux("display -p -t t '#{pane_title}'").find("PWNED"), std::string::npos);
  // The PC's screen stands in the middle of the 100 by 30 terminal.
  constexpr int kLeft = 10;
  constexpr int kTop = 2;
  // Still the list's colours everywhere: names blue or highlighted on light
  // grey, nothing in the terminal's own colours, the cursor hidden, no line
  // scrolled away and nothing outside the PC's screen.
  for (int row = kTop + 2; row < kTop + 4; ++row) {
    std::vector<PaneCell> cells = Cells(row);
    ASSERT_GE(cells.size(), static_cast<std::size_t>(kLeft + 80)) << row;
    for (int column = kLeft; column < kLeft + 80; ++column) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      const std::string& background = cells[static_cast<std::size_t>(column)].background;
      EXPECT_TRUE(background == Cube(7) || background == Cube(5)) << background;
    }
  }
  EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}#{history_size}'"), "100\n");
  std::stringstream lines(screen);
  std::string line;
  for (int row = 0; std::getline(lines, line); ++row) {
    SCOPED_TRACE(row);
    PaneCell state;
    std::vector<PaneCell> cells = ParseLine(line, state);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      bool inside = row >= kTop && row < kTop + 25 && column >= kLeft && column < kLeft + 80;
      if (!inside) {
        EXPECT_EQ(cells[column].text, " ") << "column " << column << ": " << line;
      }
    }
  }

  // The information screen frames the first name (they sort by their bytes)
  // in its 80 columns.
  SendKeys("Enter");
  ASSERT_TRUE(WaitFor("Image Size is"));
  std::stringstream info(Screen());
  for (int row = 0; row <= kTop + 1; ++row) std::getline(info, line);
  PaneCell state;
  std::vector<PaneCell> row2 = ParseLine(line, state);
  ASSERT_GE(row2.size(), static_cast<std::size_t>(kLeft + 80)) << line;
  EXPECT_EQ(row2[kLeft].text, "\u2551");
  EXPECT_EQ(row2[kLeft + 79].text, "\u2551");
  EXPECT_NE(line.find("\u2190[2J\u2190[H.gif"), std::string::npos) << line;
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  EXPECT_NE(Screen().find("ixon isig icanon echo"), std::string::npos) << Screen();
  EXPECT_EQ(Tmux("display -p -t t '#{pane_title}'").find("PWNED"), std::string::npos);
}

// A 320 by 200 picture of 16 upright bands, 20 pixels wide each, in the
// PC's 16 text colours.
void WriteBandsGif(const std::filesystem::path& path) {
  testing::GifPicture picture;
  picture.width = 320;
  picture.height = 200;
  picture.bits_per_pixel = 4;
  for (int colour = 0; colour < 16; ++colour) {
    std::uint32_t rgb = TextColourRgb(colour);
    picture.colours.insert(
        picture.colours.end(),
        {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) picture.pixels.push_back(static_cast<std::uint8_t>(x / 20));
  }
  std::vector<std::uint8_t> bytes = testing::BuildGif(picture);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The lines of a screen capture.
std::vector<std::string> LinesOf(const std::string& screen) {
  std::vector<std::string> lines;
  std::stringstream stream(screen);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST_F(TerminalTmuxTest, EveryScreenFitsAnEightyByTwentyFourTerminal) {
  REQUIRE_TMUX();
  WriteBandsGif(directory_ / "BANDS.GIF");
  StartRastron("tmux-256color", 80, 24);
  // The list: its heading on the first row, its title box on the last three.
  ASSERT_TRUE(WaitFor("Select file. Press ENTER"));
  std::vector<std::string> lines = LinesOf(Screen());
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0].rfind("Current Directory is ", 0), 0u) << lines[0];
  EXPECT_NE(lines[2].find("BANDS.GIF"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[21].rfind(" \u2554\u2550", 0), 0u) << lines[21];
  EXPECT_NE(lines[22].find("RASTRON  V1.0"), std::string::npos) << lines[22];
  EXPECT_EQ(lines[23].rfind(" \u255a\u2550", 0), 0u) << lines[23];

  // The information screen: the framed name and size, the key list, and the
  // box that asks for a key.
  SendKeys("Enter");
  ASSERT_TRUE(WaitFor("Press any key to view GIF"));
  lines = LinesOf(Screen());
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0].rfind("\u2554\u2550", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("BANDS.GIF"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("Image Size is 320 x 200 in  16 colors"), std::string::npos) << lines[3];
  EXPECT_NE(lines[8].find("- USE KEYS AS FOLLOWS -"), std::string::npos) << lines[8];
  EXPECT_NE(lines[10].find("(G)rey Scale"), std::string::npos) << lines[10];
  EXPECT_NE(lines[12].find("(ESC)ape Exit"), std::string::npos) << lines[12];
  EXPECT_NE(lines[21].find("Press any key to view GIF"), std::string::npos) << lines[21];
  EXPECT_NE(lines[22].find("\u255a\u2550"), std::string::npos) << lines[22];

  // The picture, 4:3 in cells of 1:2, is 64 columns wide from column 8 and
  // all 24 rows high: band 1 (blue) lies under columns 12 to 15 on every row.
  SendKeys("Space");
  const std::string blue = "i19";
  auto blue_at = [&](int row) {
    std::vector<PaneCell> cells = Cells(row);
    return cells.size() > 13 && cells[13].background == blue;
  };
  testing::WaitUntil([&] { return blue_at(0) && blue_at(23); });
  for (int row : {0, 12, 23}) EXPECT_TRUE(blue_at(row)) << "row " << row << "\n" << ColouredScreen();
  EXPECT_EQ(Screen().find("Image Size"), std::string::npos);

  // The end: back to the list, Escape, the shell's screen and modes again.
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("Select file. Press ENTER"));
  EXPECT_EQ(LinesOf(Screen())[0].rfind("Current Directory is ", 0), 0u);
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("EXIT=0"));
  EXPECT_NE(Screen().find("ixon isig icanon echo"), std::string::npos) << Screen();
  EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}'"), "01\n");
}

TEST_F(TerminalTmuxTest, TwentyFourRowsShowRow25WhileItHoldsText) {
  REQUIRE_TMUX();
  // The probe types the keys' codes on row 25, the cursor waiting there.
  Start(kProbe, "screen", 80, 24);
  std::string second_row;
  for (int column = 0; column < 16; ++column)
    AppendUtf8(second_row, kCp437ToUnicode[static_cast<std::size_t>(16 + column)]);
  ASSERT_TRUE(WaitFor(second_row));
  EXPECT_EQ(LinesOf(Screen())[0].rfind(second_row, 0), 0u) << Screen();
  EXPECT_EQ(Tmux("display -p -t t '#{cursor_y}#{cursor_flag}'"), "231\n");
  SendKeys("a Space b");
  ASSERT_TRUE(WaitFor("97 32 98"));
  EXPECT_EQ(LinesOf(Screen())[23].rfind("97 32 98", 0), 0u) << Screen();
  SendKeys("q");
  EXPECT_TRUE(WaitFor("EXIT=0"));
}

TEST_F(TerminalTmuxTest, TheListAfterAPictureInALargeTerminalIsClean) {
  REQUIRE_TMUX();
  WriteBandsGif(directory_ / "BANDS.GIF");
  struct Case {
    int columns;
    int rows;
  };
  const std::string first_socket = socket_;
  for (const Case& c : {Case{100, 30}, Case{120, 40}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
    socket_ = first_socket + "-" + std::to_string(c.columns);
    StartRastron("tmux-256color", c.columns, c.rows);
    ASSERT_TRUE(WaitFor("Current Directory is"));
    ASSERT_TRUE(ViewFirstPicture()) << "the picture never came";
    ASSERT_TRUE(WaitUntilWaitingForKey(ProgramPid()));
    SendKeys("Escape");
    ASSERT_TRUE(WaitFor("Current Directory is"));
    ASSERT_TRUE(WaitUntilWaitingForKey(ProgramPid()));
    // The PC's screen in the middle, nothing of the picture around it, and
    // no row scrolled away.
    const int top = (c.rows - 25) / 2;
    const int left = (c.columns - 80) / 2;
    std::vector<std::string> lines = LinesOf(Screen());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(lines[static_cast<std::size_t>(top)].find("Current Directory is"), static_cast<std::size_t>(left));
    for (int row = 0; row < c.rows; ++row) {
      if (row >= top && row < top + 25) continue;
      EXPECT_EQ(lines[static_cast<std::size_t>(row)].find_first_not_of(' '), std::string::npos)
          << "row " << row << ": " << lines[static_cast<std::size_t>(row)];
    }
    EXPECT_EQ(Tmux("display -p -t t '#{history_size}'"), "0\n");
    SendKeys("Escape");
    ASSERT_TRUE(WaitFor("EXIT=0"));
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, TheRequestToEnlargeIsFoldedOnACleanTerminal) {
  REQUIRE_TMUX();
  WriteBandsGif(directory_ / "BANDS.GIF");
  StartRastron("tmux-256color");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  ASSERT_TRUE(ViewFirstPicture()) << "the picture never came";
  // The terminal shrinks under the picture; the list that comes next cannot
  // be shown, and the request stands alone, in the middle, whole.
  Tmux("resize-window -t t -x 10 -y 5");
  SendKeys("Escape");
  ASSERT_TRUE(WaitFor("is 10x5)."));
  EXPECT_EQ(Screen(), "\nEnlarge to\n80x24 (it\nis 10x5).\n\n");
  Tmux("resize-window -t t -x 80 -y 24");
  ASSERT_TRUE(WaitFor("Current Directory is"));
  SendKeys("Escape");
  EXPECT_TRUE(WaitFor("EXIT=0"));
}

TEST_F(TerminalTmuxTest, PaddingInTheTerminalsStringsIsNeverShown) {
  REQUIRE_TMUX();
  // A vt100's strings carry padding ($<2> and the like).
  std::ofstream(directory_ / "A.GIF") << "GIF87a";
  struct Case {
    const char* name;
    const char* signal;  // empty: Escape
    const char* exit;
  };
  const Case kCases[] = {{"Escape", "", "EXIT=0"}, {"termination", "TERM", "EXIT=143"}};
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    Start(std::string("RASTRON_FRONTEND=terminal ") + RASTRON_BINARY, "vt100", 80, 24);
    ASSERT_TRUE(WaitFor("Current Directory is"));
    EXPECT_EQ(Screen().find("$<"), std::string::npos) << Screen();
    if (*c.signal == '\0') {
      SendKeys("Escape");
    } else {
      ShellOutput(std::string("kill -") + c.signal + " " + ProgramPid());
    }
    ASSERT_TRUE(WaitFor(c.exit));
    EXPECT_EQ(Screen().find("$<"), std::string::npos) << Screen();
    Tmux("kill-server");
  }
}

TEST_F(TerminalTmuxTest, SignalsEndRastronWithTheTerminalRestored) {
  REQUIRE_TMUX();
  struct Case {
    const char* name;
    const char* signal;
    bool at_picture;  // while a picture is shown, else at the file list
    const char* exit;
  };
  const Case kCases[] = {
      {"interrupt at the list", "INT", false, "EXIT=130"},   {"termination at the list", "TERM", false, "EXIT=143"},
      {"hang-up at the list", "HUP", false, "EXIT=129"},     {"quit at the list", "QUIT", false, "EXIT=131"},
      {"interrupt at the picture", "INT", true, "EXIT=130"}, {"termination at the picture", "TERM", true, "EXIT=143"},
      {"hang-up at the picture", "HUP", true, "EXIT=129"},   {"quit at the picture", "QUIT", true, "EXIT=131"},
  };
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "RINGS.GIF",
                             directory_ / "RINGS.GIF");
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    StartRastron("tmux-256color");
    ASSERT_TRUE(WaitFor("Current Directory is"));
    if (c.at_picture) {
      ASSERT_TRUE(ViewFirstPicture()) << "the picture never came";
    }
    ShellOutput(std::string("kill -") + c.signal + " " + ProgramPid());
    ASSERT_TRUE(WaitFor(c.exit));
    std::string screen = Screen();
    EXPECT_NE(screen.find("ixon isig icanon echo"), std::string::npos) << screen;
    EXPECT_EQ(Tmux("display -p -t t '#{alternate_on}#{cursor_flag}'"), "01\n");
    // The shell's last words are in the terminal's own colours.
    std::string before_exit = screen.substr(0, screen.find(c.exit));
    int exit_row = static_cast<int>(std::count(before_exit.begin(), before_exit.end(), '\n'));
    for (const PaneCell& cell : Cells(exit_row)) EXPECT_EQ(cell.foreground + cell.background, "") << cell.text;
    Tmux("kill-server");
  }
}

// A tone in the sample stream that SDL's disk driver writes, 48000 float
// samples a second: how long it sounded and at what pitch.
struct RecordedTone {
  double ms = 0;
  double hertz = 0;
  bool ended = false;  // silence follows it in the stream so far
};

std::vector<RecordedTone> RecordedTones(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  std::vector<RecordedTone> tones;
  for (std::size_t i = 0; i < samples.size();) {
    if (samples[i] == 0.0f) {
      ++i;
      continue;
    }
    std::size_t end = i, rises = 0;
    for (; end < samples.size() && samples[end] != 0.0f; ++end)
      rises += end > i && samples[end - 1] < 0 && samples[end] > 0;
    const double ms = static_cast<double>(end - i) / 48.0;
    tones.push_back({ms, static_cast<double>(rises) * 1000.0 / ms, end < samples.size()});
    i = end;
  }
  return tones;
}

TEST_F(TerminalTmuxTest, TonesLastAsLongAsInTheWindowWhateverTheScreenDrawsBeforeThem) {
  REQUIRE_TMUX();
  // In so large a terminal a picture takes longer to draw than its tone
  // lasts. Without the zoom blocks nothing draws the picture before its
  // tone; the zoom keys typed at once leave the sixteen-times view undrawn
  // when the next one is refused.
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF",
                             directory_ / "SUNSET.GIF");
  const std::filesystem::path sound = directory_ / "sound.raw";
  auto exact = [](const std::vector<RecordedTone>& tones) {
    // The picture is ready; zooming in beyond sixteen times is refused.
    return tones.size() == 2 && std::abs(tones[0].ms - 60) <= 5 && std::abs(tones[0].hertz - 440) <= 15 &&
           std::abs(tones[1].ms - 100) <= 5 && std::abs(tones[1].hertz - 420) <= 15;
  };
  // A machine busy with other work can hold up the program's wakening now
  // and then: of three runs, one must be exact. A tone that lasts as long as
  // the drawing is long in every run.
  const std::string first_socket = socket_;
  std::string heard;
  bool sounded_exactly = false;
  for (int run = 0; run < 3 && !sounded_exactly; ++run) {
    socket_ = first_socket + "-" + std::to_string(run);
    std::filesystem::remove(sound);
    Start(
        "RASTRON_FRONTEND=terminal RASTRON_GRAPHICS=symbols RASTRON_FREE_MEMORY=100000 SDL_AUDIODRIVER=disk "
        "SDL_DISKAUDIOFILE='" +
            sound.string() + "' " + RASTRON_BINARY,
        "tmux-256color", 400, 120);
    ASSERT_TRUE(WaitFor("SUNSET.GIF"));
    ASSERT_TRUE(ViewFirstPicture());
    SendKeys("z + + + +");
    // The program ends once both tones are in the stream: closing the sound
    // device at once would cut the stream short.
    std::vector<RecordedTone> tones;
    testing::WaitUntil([&] {
      tones = RecordedTones(sound);
      return tones.size() >= 2 && tones.back().ended;
    });
    SendKeys("Escape Escape Escape");
    ASSERT_TRUE(WaitFor("EXIT=0"));
    Tmux("kill-server");
    tones = RecordedTones(sound);
    heard += "run " + std::to_string(run + 1) + ":";
    for (const RecordedTone& t : tones)
      heard += " " + std::to_string(t.hertz) + " Hz for " + std::to_string(t.ms) + " ms;";
    heard += "\n";
    sounded_exactly = exact(tones);
  }
  EXPECT_TRUE(sounded_exactly) << heard;
}

// A signal while the plot file is written: the terminal is put back, the
// program ends as the signal ends it, and the unfinished file is removed, the
// earlier plot file whole.
TEST_F(TerminalTmuxTest, ASignalDuringAPlotLeavesNoUnfinishedFile) {
  REQUIRE_TMUX();
  struct Case {
    const char* signal;
    int number;
  };
  const Case kCases[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
  std::filesystem::copy_file(std::filesystem::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF",
                             directory_ / "SUNSET.GIF");
  const std::string earlier = "the earlier plot\r\n";
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.signal);
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      std::ofstream(directory_ / "SUNSET.RX1", std::ios::binary) << earlier;
      socket_ = first_socket + "-" + c.signal + std::to_string(attempt);
      StartRastron("tmux-256color");
      ASSERT_TRUE(WaitFor("Current Directory is"));
      ASSERT_TRUE(ViewFirstPicture()) << "the picture never came";
      SendKeys("d");
      ASSERT_TRUE(WaitFor("Number of pens that your plotter can hold...6"));
      SendKeys("Enter Enter");
      ASSERT_TRUE(WaitFor("Press any key to begin plot"));
      testing::TemporaryFileWatch watch(directory_);
      const pid_t program = std::stoi(ProgramPid());
      watch.Follow(program);
      SendKeys("Space");
      caught = watch.SignalWhileWriting(program, 1, c.number);
      ASSERT_TRUE(WaitFor(caught ? "EXIT=" + std::to_string(128 + c.number) : "Pen Order >>>"));
      EXPECT_EQ(testing::UnfinishedFiles(directory_), std::vector<std::string>{});
      const std::string plot = testing::Slurp(directory_ / "SUNSET.RX1");
      EXPECT_TRUE(plot == earlier || plot.ends_with("SP0;\r\n")) << "the plot file is not whole";
      if (caught) {
        EXPECT_EQ(plot, earlier);
        EXPECT_NE(Screen().find("ixon isig icanon echo"), std::string::npos) << Screen();
      }
      Tmux("kill-server");
    }
    EXPECT_TRUE(caught) << "the signal never reached the program while the plot file was unfinished";
  }
}

}  // namespace
}  // namespace rastron::pc
