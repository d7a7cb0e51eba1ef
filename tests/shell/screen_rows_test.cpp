// Every text screen of the program keeps to rows 1 to 24, so that a terminal
// of 24 rows shows it whole (only the graphics error, which ends the
// program, uses row 25).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/keys.h"
#include "platform/machine.h"
#include "shell/main_loop.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron {
namespace {

using testing::Extended;

// Notes, at every look at the keyboard, which screens were shown and
// whatever stood on row 25 of a text screen.
class BottomRowWatcher : public pc::HeadlessFrontend {
 public:
  void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (display.mode == pc::VideoMode::Text) {
      std::string screen;
      for (int row = 0; row < pc::kTextRows - 1; ++row) screen += pc::TextRowUtf8(display, row);
      for (const char* mark : kMarks) {
        if (screen.find(mark) != std::string::npos) seen_.insert(mark);
      }
      std::string bottom = pc::TextRowUtf8(display, pc::kTextRows - 1);
      if (bottom.find_first_not_of(' ') != std::string::npos) bottom_rows_.insert(bottom);
    }
    HeadlessFrontend::Pump(display, keys, wait_ms);
  }
  // A text that tells each screen.
  static constexpr std::array<const char*, 9> kMarks{
      "Current Directory is",          "in 256 colors",       "in  16 colors",
      "Invalid GIF Signature",         "Enter New Directory", "No *.GIF Files Found",
      "Number of pens that your plot", "Pen Order >>>",       "QUICK ZOOM ENABLED",
  };
  std::set<std::string> seen_;
  std::set<std::string> bottom_rows_;
};

class ScreenRowsTest : public testing::ProgramTest {
 protected:
  void WritePicture(const std::string& name, int width, int height, int bits_per_pixel) {
    testing::GifPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits_per_pixel = bits_per_pixel;
    const int colours = 1 << bits_per_pixel;
    for (int i = 0; i < colours; ++i) picture.colours.insert(picture.colours.end(), {std::uint8_t(i), 0, 0});
    for (int i = 0; i < width * height; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % colours));
    WriteFile(name, testing::BuildGif(picture));
  }
};

TEST_F(ScreenRowsTest, EveryTextScreenLeavesRow25Blank) {
  WritePicture("A.GIF", 32, 20, 8);
  WritePicture("B.GIF", 640, 480, 4);
  WriteFile("C.GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  std::filesystem::create_directory(directory_ / "EMPTY");
  const std::string right = Extended(pc::keys::kRight);
  BottomRowWatcher watcher;
  // The small picture: information, picture, editor, zoom, the plot dialog
  // and its pen order; the large one's information; the bad signature; a
  // directory that does not exist; one without pictures and its prompt.
  watcher.Script(
      "\r ee"
      "z\x1b"
      "d\r\r  \x1b" +
      right + "\r\x1b" + right + right + "\r" + "DNOWHERE\r" +
      "DEMPTY\r"
      "x..\r"
      "\x1b");
  EXPECT_EQ(pc::RunProgram(watcher, RastronMain), 0);
  EXPECT_FALSE(watcher.InputEnded());
  for (const char* mark : BottomRowWatcher::kMarks) EXPECT_TRUE(watcher.seen_.contains(mark)) << mark;
  EXPECT_TRUE(watcher.bottom_rows_.empty()) << *watcher.bottom_rows_.begin();
}

}  // namespace
}  // namespace rastron
