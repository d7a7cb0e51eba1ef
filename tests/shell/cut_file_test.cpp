// Picture files that end early, wherever they end: the message for two
// seconds, then the file list when the picture had not begun, or else the
// picture as far as it came, on which every key of the picture loop works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gif/decode_run.h"
#include "gif/literal_decoder.h"
#include "gif/raster_builder.h"
#include "platform/machine.h"
#include "plot/plot_scene.h"
#include "shell/main_loop.h"
#include "state/state.h"
#include "support/gif_builder.h"
#include "support/program_test.h"
#include "support/watching_frontend.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The message about CUT.GIF, framed on rows 12 to 14 of the text screen.
const std::string kMessage = " File Read Error... CUT.GIF ends early ";

// A picture of width by height in 16 colours, (x / 3 + y / 2) mod 16 at
// (x, y), every pixel its own code, in sub-blocks of 40 bytes; interlaced,
// its rows come pass by pass. A comment comes before the image, and the
// image has a local table: the picture's colours, which the global table
// does not have.
struct CutPicture {
  GifParts parts;
  std::vector<std::uint8_t> colours;  // the local table's
  std::vector<std::uint8_t> bytes;
  // Where each part of the file begins.
  std::size_t extension = 0;
  std::size_t descriptor = 0;
  std::size_t local_table = 0;
  std::size_t min_code_size = 0;
  std::size_t first_length = 0;
};

std::uint8_t PixelAt(int x, int y) { return static_cast<std::uint8_t>((x / 3 + y / 2) % 16); }

// The picture's rows in the order the file holds them.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
  }
  return rows;
}

CutPicture MakePicture(int width, int height, bool interlaced) {
  CutPicture p;
  GifParts& g = p.parts;
  g.width = width;
  g.height = height;
  g.table_bits = 4;
  g.colours.assign(48, 128);
  g.interlaced = interlaced;
  g.min_code_size = 4;
  g.block_size = 40;
  g.extensions = {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0};
  int run = 0;
  for (int y : RowOrder(height, interlaced)) {
    for (int x = 0; x < width; ++x, ++run) {
      if (run % 14 == 0) g.codes.push_back({16, 5});
      g.codes.push_back({PixelAt(x, y), 5});
    }
  }
  g.codes.push_back({17, 5});
  for (int k = 0; k < 16; ++k) {
    p.colours.insert(p.colours.end(), {static_cast<std::uint8_t>(k * 16), static_cast<std::uint8_t>(255 - k * 8),
                                       static_cast<std::uint8_t>(k % 4 * 80)});
  }
  p.extension = 13 + 48;
  p.descriptor = p.extension + g.extensions.size();
  p.local_table = p.descriptor + 10;
  p.min_code_size = p.local_table + 48;
  p.first_length = p.min_code_size + 1;
  p.bytes = WithLocalTable(BuildGifFile(g), p.descriptor, 4, p.colours);
  return p;
}

std::vector<std::uint8_t> FirstBytes(const std::vector<std::uint8_t>& bytes, std::size_t length) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)};
}

// What the picture shows of the first length bytes of its file, by the
// step-by-step decoder and cursor.
std::vector<std::uint8_t> ShownOfCut(const CutPicture& p, std::size_t length) {
  LiteralResult literal = DecodeLiterally(FirstBytes(p.bytes, length), p.min_code_size);
  return PlaceLiterally(literal.stream, p.parts.width, p.parts.height, p.parts.interlaced);
}

// The colour registers the picture's colours load: 6 bits a component.
std::vector<std::uint8_t> RegistersOf(const std::vector<std::uint8_t>& colours) {
  std::vector<std::uint8_t> registers;
  for (std::uint8_t c : colours) registers.push_back(static_cast<std::uint8_t>(c >> 2));
  return registers;
}

// The message box as the rows of a text screen hold it.
void ExpectMessageBox(const std::vector<std::string>& rows) {
  ASSERT_EQ(rows.size(), 25u);
  const std::size_t column = (80 - kMessage.size()) / 2;
  std::string line;
  for (std::size_t i = 0; i < kMessage.size(); ++i) line += "═";
  auto cells = [&](const std::string& row) {
    // Columns column + 1 to column + width + 2 of a UTF-8 row (1-based).
    std::string text;
    std::size_t at = 0, cell = 0;
    while (at < row.size()) {
      std::size_t size = (row[at] & 0x80) == 0 ? 1 : (row[at] & 0xE0) == 0xC0 ? 2 : 3;
      if (cell >= column - 1 && cell < column + kMessage.size() + 1) text += row.substr(at, size);
      at += size, ++cell;
    }
    return text;
  };
  EXPECT_EQ(cells(rows[11]), "╔" + line + "╗");
  EXPECT_EQ(cells(rows[12]), "║" + kMessage + "║");
  EXPECT_EQ(cells(rows[13]), "╚" + line + "╝");
}

class CutFileTest : public ProgramTest {
 protected:
  // Runs the program on CUT.GIF, made of bytes, with the keys scripted.
  int Run(const std::vector<std::uint8_t>& bytes, const std::string& keys) {
    for (const auto& entry : fs::directory_iterator(directory_)) fs::remove_all(entry.path());
    WriteFile("CUT.GIF", bytes);
    watcher_ = WatchingFrontend();
    watcher_.Script(keys);
    return RunBodyOn(watcher_, RastronMain);
  }

  // The one pause of two seconds: it showed the message.
  void ExpectMessageShownForTwoSeconds() {
    std::vector<WatchingFrontend::Pause> shown;
    std::copy_if(watcher_.pauses_.begin(), watcher_.pauses_.end(), std::back_inserter(shown),
                 [](const WatchingFrontend::Pause& p) { return p.wait_ms == 2000; });
    ASSERT_EQ(shown.size(), 1u);
    ExpectMessageBox(shown[0].rows);
  }

  WatchingFrontend watcher_;
};

TEST_F(CutFileTest, WhereverTheFileEndsItsMessageShowsAndThenTheListOrThePictureSoFar) {
  const CutPicture plain = MakePicture(40, 30, false);
  const CutPicture interlaced = MakePicture(40, 30, true);
  // Each sub-block is its length byte and 40 bytes.
  const std::size_t plain_data = plain.first_length + 1, interlaced_data = interlaced.first_length + 1;
  struct Case {
    const char* name;
    const CutPicture& picture;
    std::size_t length;
    bool in_picture;  // the file ends inside the raster
  };
  const Case kCases[] = {
      {"nothing at all", plain, 0, false},
      {"in the header", plain, 7, false},
      {"in the global table", plain, 13 + 20, false},
      {"in the comment", plain, plain.extension + 4, false},
      {"in the descriptor", plain, plain.descriptor + 5, false},
      {"in the local table", plain, plain.local_table + 10, false},
      {"before the minimum code size", plain, plain.min_code_size, false},
      {"before the first length byte", plain, plain.first_length, true},
      {"in the first sub-block", plain, plain_data + 25, true},
      {"after a whole sub-block", plain, plain_data + 2 * 41 - 1, true},
      {"in the middle of the raster", plain, plain_data + 4 * 41 + 17, true},
      {"in the terminating block's place", plain, plain.bytes.size() - 2, false},
      // Pass 1 has 4 rows of 40 pixels, pass 2 another 4: 8 rows of 5-bit
      // codes with a Clear every 14 take about 200 bytes.
      {"interlaced, in its second pass", interlaced, interlaced_data + 3 * 41 + 20, true},
      {"interlaced, in its last pass", interlaced, interlaced_data + 8 * 41 + 5, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CutPicture& p = c.picture;
    // The list, then a key for the information screen if there is one.
    EXPECT_EQ(Run(FirstBytes(p.bytes, c.length), c.in_picture ? "\r " : "\r"), 0);
    EXPECT_EQ(watcher_.FinalWords(), "");
    EXPECT_TRUE(watcher_.InputEnded());
    const pc::Display& display = pc::CurrentDisplay();
    if (c.length == p.bytes.size() - 2) {
      // The End code came before the file ended: the picture is whole.
      EXPECT_FALSE(watcher_.Showed(kMessage));
      continue;
    }
    ExpectMessageShownForTwoSeconds();
    if (!c.in_picture) {
      EXPECT_TRUE(Row(1).starts_with("Current Directory is ")) << Screen();
      EXPECT_EQ(watcher_.KeyWaits(), 2) << "the list came back";
      continue;
    }
    // Back in the picture loop, the picture as far as it came and the
    // rest black, in the local table's colours.
    ASSERT_EQ(display.mode, pc::VideoMode::Mcga256);
    const std::vector<std::uint8_t> shown = ShownPixels(40, 30).pixels;
    EXPECT_EQ(shown, ShownOfCut(p, c.length));
    const auto drawn = static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](int i) { return i; }));
    if (c.length > p.first_length + 1) {
      EXPECT_GT(drawn, 0u);
    }
    EXPECT_LT(drawn, 40u * 30u * 15 / 16);
    EXPECT_EQ(std::vector<std::uint8_t>(display.colour_registers.begin(), display.colour_registers.begin() + 48),
              RegistersOf(p.colours));
    // The picture's tone, after the message.
    ASSERT_FALSE(watcher_.Tones().empty());
    EXPECT_EQ(watcher_.Tones().back().hertz, 440);
    EXPECT_GE(watcher_.Tones().back().start_ms, 2000);
  }
}

TEST_F(CutFileTest, TheLastScreenShowsTheMessageWhileItIsShown) {
  // A front-end that ends the run during the message, as closing a window
  // would; the last screen is what a run leaves behind.
  class EndingDuringTheMessage : public WatchingFrontend {
   public:
    void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
      if (wait_ms == 2000) throw pc::ProgramExit{0, {}, false};
      WatchingFrontend::Pump(display, keys, wait_ms);
    }
  };
  const CutPicture p = MakePicture(40, 30, false);
  for (std::size_t length : {p.descriptor + 5, p.first_length + 1 + 100}) {
    SCOPED_TRACE(length);
    WriteFile("CUT.GIF", FirstBytes(p.bytes, length));
    EndingDuringTheMessage frontend;
    frontend.Script(length > p.first_length ? "\r " : "\r");
    EXPECT_EQ(RunBodyOn(frontend, RastronMain), 0);
    EXPECT_EQ(pc::CurrentDisplay().mode, pc::VideoMode::Text);
    const std::string last = pc::TextScreenPlain(pc::CurrentDisplay());
    EXPECT_NE(last.find("║" + kMessage + "║"), std::string::npos) << last;
  }
}

// The display and the plot files that keys leave after the picture of
// CUT.GIF was shown.
struct KeysOutcome {
  std::vector<std::uint8_t> framebuffer;
  std::array<std::uint8_t, 768> colours{};
  std::map<std::string, std::string> plot_files;
};

TEST_F(CutFileTest, EveryKeyWorksOnACutPictureAsOnAWholeOneThatShowsTheSame) {
  const CutPicture p = MakePicture(40, 30, true);
  const std::size_t length = p.first_length + 1 + 6 * 41 + 9;
  // The whole picture of what the cut one shows, with the same colours.
  GifPicture same;
  same.width = 40;
  same.height = 30;
  same.bits_per_pixel = 4;
  same.colours = p.colours;
  same.pixels = ShownOfCut(p, length);
  const std::string right = Extended(0x4D);
  const std::string kScripts[] = {
      "G",                         // grey
      "+-P",                       // lighter, darker, cycled
      "R8",                        // rotated, eight colours
      "Z",                         // zoom twice
      "Z+++" + Extended(0x48),     // sixteen times, moved up
      "E" + right + right + "++",  // the editor: one colour lightened
      "D\r\r ",                    // the plot dialog with its defaults
      "D" + DialogKeys(1, 0),      // a pen a file
  };
  auto run = [&](const std::vector<std::uint8_t>& bytes, const std::string& keys) {
    EXPECT_EQ(Run(bytes, "\r " + keys), 0);
    EXPECT_TRUE(watcher_.InputEnded());
    KeysOutcome outcome;
    const pc::Display& display = pc::CurrentDisplay();
    outcome.framebuffer.assign(display.video_memory.begin(), display.video_memory.end());
    outcome.colours = display.colour_registers;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      if (name != "CUT.GIF") outcome.plot_files[name] = ReadFile(name);
    }
    return outcome;
  };
  for (const std::string& keys : kScripts) {
    SCOPED_TRACE(keys);
    const KeysOutcome on_cut = run(FirstBytes(p.bytes, length), keys);
    ExpectMessageShownForTwoSeconds();
    const KeysOutcome on_whole = run(BuildGif(same), keys);
    EXPECT_FALSE(watcher_.Showed(kMessage));
    EXPECT_EQ(on_cut.framebuffer, on_whole.framebuffer);
    EXPECT_EQ(on_cut.colours, on_whole.colours);
    EXPECT_EQ(on_cut.plot_files, on_whole.plot_files);
    if (keys.starts_with("D")) {
      EXPECT_FALSE(on_cut.plot_files.empty());
    }
  }
}

TEST_F(CutFileTest, WithoutACopyOfThePictureItIsReadAgainAsFarAsTheFileGoes) {
  struct Case {
    const char* name;
    int width;
    int height;
    const char* free_memory;  // RASTRON_FREE_MEMORY, or nothing
  };
  const Case kCases[] = {
      {"a 16-colour picture", 330, 12, nullptr},
      {"a 256-colour picture without the screen copy", 40, 30, "64000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.free_memory != nullptr) setenv("RASTRON_FREE_MEMORY", c.free_memory, 1);
    const CutPicture p = MakePicture(c.width, c.height, false);
    const std::size_t length = p.first_length + 1 + 3 * 41 + 30;
    // The picture is read, the message shown, the picture read again; "G"
    // then greys its colours.
    EXPECT_EQ(Run(FirstBytes(p.bytes, length), "\r G"), 0);
    unsetenv("RASTRON_FREE_MEMORY");
    ExpectMessageShownForTwoSeconds();
    EXPECT_TRUE(watcher_.InputEnded());
    const ShownArea shown = ShownPixels(c.width, c.height);
    ASSERT_NE(pc::CurrentDisplay().mode, pc::VideoMode::Text);
    EXPECT_EQ(shown.four_bits, c.free_memory == nullptr);
    std::vector<std::uint8_t> expected = ShownOfCut(p, length);
    if (shown.four_bits) {
      // The 16-colour screen holds the low 4 bits of each index.
      for (auto& pixel : expected) pixel &= 15;
    }
    EXPECT_EQ(shown.pixels, expected);
    EXPECT_EQ(Palette[1].red, Palette[1].green) << "grey";
    EXPECT_EQ(Palette[1].green, Palette[1].blue) << "grey";
  }
}

}  // namespace
}  // namespace rastron::testing
