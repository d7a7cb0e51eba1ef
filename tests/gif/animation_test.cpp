// The frames of animated pictures as the screen shows them, each against
// the frame Pillow composes from the same file.
#include "gif/animation.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gif/decode_run.h"
#include "gif/fit_reduction.h"
#include "screen/console.h"
#include "screen/display.h"
#include "shell/main_loop.h"
#include "support/binary_run.h"
#include "support/gif_builder.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The animations and Pillow's frames of them, made for each test that asks
// in a directory of its own.
fs::path Animations;

fs::path AnimationDirectory() {
  if (!fs::exists(Animations / "global_only.gif")) {
    std::string command = "/usr/bin/python3 " RASTRON_SOURCE_DIR "/tests/gif/make_animations.py " + Animations.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return Animations;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pillow's composed frames: red, green, blue, alpha for each pixel.
struct PillowFrames {
  int width = 0;
  int height = 0;
  std::vector<int> durations;
  std::vector<std::vector<std::uint8_t>> rgba;
};

PillowFrames ReadPillowFrames(const std::string& name) {
  std::ifstream in(AnimationDirectory() / (name + ".frames"), std::ios::binary);
  PillowFrames frames;
  int count = 0;
  in >> frames.width >> frames.height >> count;
  in.get();
  for (int k = 0; k < count; ++k) {
    int duration = 0;
    in >> duration;
    in.get();
    frames.durations.push_back(duration);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames.width * frames.height * 4));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    frames.rgba.push_back(bytes);
  }
  return frames;
}

// The colour the screen shows at (x, y), on the 6-bit scale.
RgbTriple ShownAt(const pc::Display& display, int x, int y) {
  std::size_t index = display.video_memory[static_cast<std::size_t>(y * pc::kMcgaWidth + x)];
  const auto& reg = display.colour_registers;
  return {reg[index * 3], reg[index * 3 + 1], reg[index * 3 + 2]};
}

RgbTriple SixBits(const std::vector<std::uint8_t>& rgba, std::size_t at) {
  return {static_cast<std::uint8_t>(rgba[at] >> 2), static_cast<std::uint8_t>(rgba[at + 1] >> 2),
          static_cast<std::uint8_t>(rgba[at + 2] >> 2)};
}

int Distance(RgbTriple a, RgbTriple b) {
  int r = a.red - b.red, g = a.green - b.green, b2 = a.blue - b.blue;
  return r * r + g * g + b2 * b2;
}

// How far the nearest colour the registers hold is from want.
int NearestDistance(const pc::Display& display, RgbTriple want) {
  int best = 1 << 30;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto& reg = display.colour_registers;
    best = std::min(best, Distance({reg[i * 3], reg[i * 3 + 1], reg[i * 3 + 2]}, want));
  }
  return best;
}

// The pixels of Pillow's frame k that the screen shows otherwise: every
// opaque one must be exact when the frame has at most 256 colours, and else
// the nearest colour the registers hold. Transparent ones (Pillow's restore
// to background) show the background colour.
int WrongPixels(const pc::Display& display, const PillowFrames& frames, int k, RgbTriple background, bool nearest) {
  const std::vector<std::uint8_t>& rgba = frames.rgba[static_cast<std::size_t>(k)];
  int wrong = 0;
  for (int y = 0; y < frames.height; ++y) {
    for (int x = 0; x < frames.width; ++x) {
      std::size_t at = static_cast<std::size_t>((y * frames.width + x) * 4);
      RgbTriple want = rgba[at + 3] == 255 ? SixBits(rgba, at) : background;
      RgbTriple got = ShownAt(display, x, y);
      int allowed = nearest ? NearestDistance(display, want) : 0;
      if (Distance(got, want) > allowed && wrong++ < 3) {
        ADD_FAILURE() << "frame " << k << " pixel (" << x << ", " << y << "): " << int(got.red) << "," << int(got.green)
                      << "," << int(got.blue) << " not " << int(want.red) << "," << int(want.green) << ","
                      << int(want.blue);
      }
    }
  }
  return wrong;
}

std::size_t ColoursIn(const PillowFrames& frames, int k) {
  std::set<int> colours;
  const std::vector<std::uint8_t>& rgba = frames.rgba[static_cast<std::size_t>(k)];
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    RgbTriple c = SixBits(rgba, at);
    colours.insert(c.red << 12 | c.green << 6 | c.blue);
  }
  return colours.size();
}

// Reads kPictureFile and puts its first frame on the screen, the file left
// open for the frames that follow.
int ReadAndCompose() {
  pc::RegisterEgaVgaDriver();
  FileName = kPictureFile;
  if (!OpenGifFile() || !ReadGifHeader()) return 1;
  ReadColorTable();
  if (ReadImageDescriptor() != ImageVerdict::Readable) return kRefused;
  DecodeImage();
  return 0;
}

class AnimationTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Animations = directory_ / "animations";
    AnimateFrames = true;
  }
  void TearDown() override {
    AnimateFrames = false;
    WantedFrame = -1;
    FitLargePictures = false;
    ProgramTest::TearDown();
  }
  void UseAnimation(const std::string& name) {
    WriteFile(kPictureFile, FileBytes(AnimationDirectory() / (name + ".gif")));
  }
};

// The background colour of the logical screen, as the file gives it.
RgbTriple BackgroundOf(const std::string& name) {
  std::vector<std::uint8_t> bytes = FileBytes(AnimationDirectory() / (name + ".gif"));
  std::size_t at = 13 + 3 * static_cast<std::size_t>(bytes[11]);
  return {static_cast<std::uint8_t>(bytes[at] >> 2), static_cast<std::uint8_t>(bytes[at + 1] >> 2),
          static_cast<std::uint8_t>(bytes[at + 2] >> 2)};
}

TEST_F(AnimationTest, EveryFrameShowsPillowsComposedFrame) {
  const std::vector<std::string> cases{
      "global_only", "local_tables",       "partial_leave",  "partial_background",  "partial_previous",
      "interlaced",  "other_colours_over", "pillow_encoded", "imagemagick_encoded", "over_256_colours",
  };
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    if (!fs::exists(AnimationDirectory() / (name + ".gif"))) {
      ADD_FAILURE() << "no " << name << ".gif was made";
      continue;
    }
    PillowFrames frames = ReadPillowFrames(name);
    ASSERT_GT(frames.rgba.size(), 1u);
    UseAnimation(name);
    const RgbTriple background = BackgroundOf(name);
    ASSERT_EQ(RunBody([&] {
                if (int status = ReadAndCompose(); status != 0) return status;
                EXPECT_TRUE(ComposedPicture);
                EXPECT_EQ(FrameCount, static_cast<int>(frames.rgba.size()));
                for (int k = 0; k < FrameCount; ++k) {
                  if (k > 0) {
                    EXPECT_TRUE(ShowNextFrame());
                  }
                  // Delays of 0 and 1 hundredths play as 10.
                  int duration = frames.durations[static_cast<std::size_t>(k)];
                  EXPECT_EQ(FrameDelayMs(), duration <= 10 ? 100 : duration) << "frame " << k;
                  bool nearest = ColoursIn(frames, k) > 256;
                  EXPECT_EQ(WrongPixels(pc::CurrentDisplay(), frames, k, background, nearest), 0) << "frame " << k;
                }
                return 0;
              }),
              0);
  }
}

}  // namespace
}  // namespace rastron::testing

namespace rastron::testing {
namespace {

// The headless front-end that keeps the colours of every frame shown while
// a picture plays, and types keys when a chosen frame comes.
class FrameRecorder : public pc::HeadlessFrontend {
 public:
  void AwaitKey(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (frames_.empty() || !pc::SameDisplay(display, last_)) {
      last_ = display;
      frames_.push_back(Colours(display));
      times_.push_back(Now());
      const int frame = static_cast<int>(frames_.size()) - 1;
      if (auto it = keys_at_frame_.find(frame); it != keys_at_frame_.end()) TypeAhead(it->second);
      if (auto it = keys_after_frame_.find(frame); it != keys_after_frame_.end()) {
        TypeAt(Now() + it->second.first, it->second.second);
      }
    }
    HeadlessFrontend::AwaitKey(display, keys, wait_ms);
  }

  // Types codes as soon as frame number `frame` (0 the first shown) is on the screen.
  void KeysAtFrame(int frame, std::string codes) { keys_at_frame_[frame] = std::move(codes); }
  // Types codes ms milliseconds after frame number `frame` came.
  void KeysAfterFrame(int frame, int ms, std::string codes) { keys_after_frame_[frame] = {ms, std::move(codes)}; }

  // The colours of the screen's every pixel.
  static std::vector<RgbTriple> Colours(const pc::Display& display) {
    std::vector<RgbTriple> colours;
    for (int y = 0; y < pc::kMcgaHeight; ++y) {
      for (int x = 0; x < pc::kMcgaWidth; ++x) colours.push_back(ShownAt(display, x, y));
    }
    return colours;
  }

  std::vector<std::vector<RgbTriple>> frames_;
  // The virtual clock when each frame came.
  std::vector<std::int64_t> times_;

 private:
  pc::Display last_;
  std::map<int, std::string> keys_at_frame_;
  std::map<int, std::pair<int, std::string>> keys_after_frame_;
};

// The colours of Pillow's frame k where the picture lies.
bool SameAsPillow(const std::vector<RgbTriple>& shown, const PillowFrames& frames, int k) {
  const std::vector<std::uint8_t>& rgba = frames.rgba[static_cast<std::size_t>(k)];
  for (int y = 0; y < frames.height; ++y) {
    for (int x = 0; x < frames.width; ++x) {
      if (shown[static_cast<std::size_t>(y * pc::kMcgaWidth + x)] !=
          SixBits(rgba, static_cast<std::size_t>((y * frames.width + x) * 4)))
        return false;
    }
  }
  return true;
}

bool AllGrey(const std::vector<RgbTriple>& shown) {
  return std::ranges::all_of(shown, [](RgbTriple c) { return c.red == c.green && c.green == c.blue; });
}

// Chooses the only file and leaves the information screen: the picture
// plays. The keys while it plays are typed at chosen frames; once the
// picture is left, the file list waits for a key that does not come.
const std::string kOpenAndPlay = "\r\r";
const std::string kEsc(1, kEscape);

class PlayKeysTest : public AnimationTest {
 protected:
  void Play(FrameRecorder& recorder, const std::string& name) {
    UseAnimation(name);
    recorder.Script(kOpenAndPlay);
    RunBodyOn(recorder, RastronMain);
    EXPECT_TRUE(recorder.InputEnded()) << "the picture was not left";
  }
};

TEST_F(PlayKeysTest, SpacePausesAndResumesThePlay) {
  PillowFrames frames = ReadPillowFrames("global_only");
  FrameRecorder recorder;
  // Space pauses on the first frame, G greys it while paused, Space plays on.
  recorder.KeysAtFrame(0, " G ");
  recorder.KeysAtFrame(2, kEsc);
  Play(recorder, "global_only");
  ASSERT_EQ(recorder.frames_.size(), 3u);
  EXPECT_TRUE(SameAsPillow(recorder.frames_[0], frames, 0));
  // The pause held the first frame: what follows is the first, greyed, then
  // the second, grey too.
  EXPECT_TRUE(AllGrey(recorder.frames_[1]));
  EXPECT_FALSE(SameAsPillow(recorder.frames_[1], frames, 1));
  EXPECT_TRUE(AllGrey(recorder.frames_[2]));
}

TEST_F(PlayKeysTest, PaletteKeysActWhileThePlayGoesOn) {
  struct Case {
    std::string name;
    bool stays_grey;  // the frames after bring no colours of their own
  };
  for (const Case& c : {Case{"global_only", true}, Case{"local_tables", false}}) {
    SCOPED_TRACE(c.name);
    PillowFrames frames = ReadPillowFrames(c.name);
    FrameRecorder recorder;
    recorder.KeysAtFrame(0, "G");
    recorder.KeysAtFrame(3, kEsc);
    Play(recorder, c.name);
    ASSERT_EQ(recorder.frames_.size(), 4u);
    EXPECT_TRUE(AllGrey(recorder.frames_[1]));
    // The grey first frame, then the second: grey too, or in its own colours.
    EXPECT_EQ(AllGrey(recorder.frames_[2]), c.stays_grey);
    if (!c.stays_grey) {
      EXPECT_TRUE(SameAsPillow(recorder.frames_[2], frames, 1));
    }
  }
}

TEST_F(PlayKeysTest, EditorZoomEightColoursAndPlotStopOnTheFrameShown) {
  // Each key, and the keys that leave what it opens.
  const std::vector<std::string> cases{"Z" + kEsc, "EE", "8", "D\r\r" + kEsc};
  PillowFrames frames = ReadPillowFrames("partial_previous");
  for (const std::string& keys : cases) {
    SCOPED_TRACE(keys);
    FrameRecorder recorder;
    recorder.KeysAtFrame(2, keys + kEsc);
    Play(recorder, "partial_previous");
    // No frame came after the third, and the screen copy the key worked on
    // holds it in the file's colours.
    EXPECT_EQ(recorder.frames_.size(), 3u);
    EXPECT_TRUE(SameAsPillow(recorder.frames_[2], frames, 2));
    std::vector<RgbTriple> saved;
    for (int y = 0; y < pc::kMcgaHeight; ++y) {
      for (int x = 0; x < pc::kMcgaWidth; ++x) saved.push_back(FilePalette[GetSavedPixel(x, y)]);
    }
    EXPECT_TRUE(SameAsPillow(saved, frames, 2));
  }
}

TEST_F(PlayKeysTest, AKeyIsActedOnAtOnceWhateverTheFramesDelay) {
  // The first frame stays ten seconds; G comes 10 ms into them.
  FrameRecorder recorder;
  recorder.KeysAfterFrame(0, 10, "G");
  recorder.KeysAfterFrame(1, 10, kEsc);
  Play(recorder, "slow_frames");
  ASSERT_EQ(recorder.frames_.size(), 2u);
  EXPECT_TRUE(AllGrey(recorder.frames_[1]));
  EXPECT_EQ(recorder.times_[1] - recorder.times_[0], 10);
}

TEST_F(PlayKeysTest, FramesTheScreenCannotShowInTimeAreLeftOut) {
  // Twenty frames of 20 ms, played twice, on a screen that takes 50 ms to
  // show each: it shows what is due when it can, and the play keeps to the
  // file's clock.
  PillowFrames frames = ReadPillowFrames("fast_frames");
  FrameRecorder recorder;
  recorder.SetFrameShowingMs(50);
  Play(recorder, "fast_frames");
  const std::size_t shown = recorder.frames_.size();
  EXPECT_GE(shown, 14u);
  EXPECT_LE(shown, 17u);
  const std::int64_t start = recorder.times_[0];
  EXPECT_LT(recorder.times_.back() - start, 800);
  for (std::size_t k = 0; k < shown; ++k) {
    // The frame due when the screen was ready for one.
    int due = static_cast<int>((recorder.times_[k] - start) / 20);
    EXPECT_TRUE(SameAsPillow(recorder.frames_[k], frames, due % 20)) << "frame " << k << " at " << recorder.times_[k];
  }
  // The play ends on the last frame, shown or not.
  EXPECT_TRUE(SameAsPillow(FrameRecorder::Colours(pc::CurrentDisplay()), frames, 19));
}

TEST_F(PlayKeysTest, ThePlayRunsItsLoopCountAndEndsOnItsLastFrame) {
  struct Case {
    std::string name;
    std::size_t frames_shown;  // 0: it plays on until Escape
  };
  // A loop count of 1 plays the frames twice; without one they play for ever.
  for (const Case& c : {Case{"loop_once_more", 4}, Case{"no_loop_count", 0}}) {
    SCOPED_TRACE(c.name);
    PillowFrames frames = ReadPillowFrames(c.name);
    FrameRecorder recorder;
    if (c.frames_shown == 0) recorder.KeysAtFrame(20, kEsc);
    Play(recorder, c.name);
    ASSERT_EQ(recorder.frames_.size(), c.frames_shown == 0 ? 21u : c.frames_shown);
    const int count = static_cast<int>(frames.rgba.size());
    for (std::size_t k = 0; k < recorder.frames_.size(); ++k) {
      EXPECT_TRUE(SameAsPillow(recorder.frames_[k], frames, static_cast<int>(k) % count)) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace rastron::testing

namespace rastron::testing {
namespace {

class ChosenFrameTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    AnimateFrames = false;
  }
};

TEST_F(ChosenFrameTest, TheFrameAskedForIsThePicture) {
  PillowFrames frames = ReadPillowFrames("partial_previous");
  UseAnimation("partial_previous");
  for (int k = 0; k < static_cast<int>(frames.rgba.size()); ++k) {
    SCOPED_TRACE(k);
    WantedFrame = k;
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_FALSE(PicturePlays());
    EXPECT_TRUE(SameAsPillow(FrameRecorder::Colours(pc::CurrentDisplay()), frames, k));
  }
}

TEST_F(ChosenFrameTest, AReducedFrameIsTheReducedStillOfThatFrame) {
  FitLargePictures = true;
  WriteFile(kPictureFile, FileBytes(AnimationDirectory() / "large_frame2.gif"));
  ASSERT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_TRUE(PictureReduced);
  std::vector<RgbTriple> still = FrameRecorder::Colours(pc::CurrentDisplay());
  UseAnimation("large");
  WantedFrame = 2;
  ASSERT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_TRUE(ComposedPicture && PictureReduced);
  EXPECT_TRUE(FrameRecorder::Colours(pc::CurrentDisplay()) == still);
}

TEST_F(ChosenFrameTest, WithoutFramesAskedForTheFirstImageIsShownAsItStands) {
  PillowFrames frames = ReadPillowFrames("partial_previous");
  UseAnimation("partial_previous");
  ASSERT_EQ(RunBody(ReadAndDecode), 0);
  EXPECT_FALSE(ComposedPicture);
  EXPECT_EQ(ColorCount, 16);
  EXPECT_TRUE(SameAsPillow(FrameRecorder::Colours(pc::CurrentDisplay()), frames, 0));
}

TEST_F(ChosenFrameTest, AFrameTheFileHasNotIsRefused) {
  struct Case {
    std::string name;
    int frame;
  };
  for (const Case& c : {Case{"partial_previous", 4}, Case{"partial_previous_frame2", 1}}) {
    SCOPED_TRACE(c.name);
    WriteFile(kPictureFile, FileBytes(AnimationDirectory() / (c.name + ".gif")));
    WantedFrame = c.frame;
    EXPECT_EQ(RunBody(ReadAndDecode), kRefused);
    EXPECT_EQ(RefusalMessage(ImageVerdict::NoSuchFrame), "No Such Frame in GIF File");
  }
}

// The plot files in directory, by extension, and the pen order printed.
std::map<std::string, std::string> PlotOf(const fs::path& directory, const std::string& picture,
                                          const std::string& options) {
  std::string command = "cd '" + directory.string() +
                        "' && env -u DISPLAY -u WAYLAND_DISPLAY " RASTRON_BINARY " --plot " + picture + " " + options +
                        " > pens.txt 2> errors.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << ": " << Slurp(directory / "errors.txt");
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string extension = entry.path().extension().string();
    if (extension.starts_with(".RX") || entry.path().filename() == "pens.txt") files[extension] = Slurp(entry.path());
  }
  return files;
}

TEST_F(ChosenFrameTest, APlotOfAFrameIsThePlotOfThatFrameAsAStillPicture) {
  fs::create_directories(directory_ / "frame");
  fs::create_directories(directory_ / "still");
  fs::copy_file(AnimationDirectory() / "partial_previous.gif", directory_ / "frame" / "ANIM.GIF");
  fs::copy_file(AnimationDirectory() / "partial_previous_frame2.gif", directory_ / "still" / "ANIM.GIF");
  auto of_frame = PlotOf(directory_ / "frame", "ANIM.GIF", "--frame 2 --pens 4");
  auto of_still = PlotOf(directory_ / "still", "ANIM.GIF", "--pens 4");
  EXPECT_GE(of_frame.size(), 2u);
  EXPECT_EQ(of_frame, of_still);
  EXPECT_NE(PlotOf(directory_ / "frame", "ANIM.GIF", "--frame 1 --pens 4"), of_still);
}

}  // namespace
}  // namespace rastron::testing

namespace rastron::testing {
namespace {

class PlayFromCommandLineTest : public AnimationTest {};

// The snapshots a headless run of the program leaves: the information
// screen, each frame shown, and the last frame once more when the play has
// ended and a key is awaited.
TEST_F(PlayFromCommandLineTest, AHeadlessPlaySnapshotsEveryFrame) {
  struct Case {
    std::string how;
    std::size_t snapshots;
  };
  UseAnimation("loop_once_more");
  for (const Case& c : {Case{"--animate", 6}, Case{"", 2}, Case{"RASTRON_ANIMATE=1", 6}, Case{"--frame 1", 2}}) {
    SCOPED_TRACE(c.how);
    fs::path shots = directory_ / "shots";
    fs::remove_all(shots);
    fs::create_directories(shots);
    const bool setting = c.how.starts_with("RASTRON");
    std::string command = "cd '" + directory_.string() + "' && printf x | env -u DISPLAY RASTRON_FRONTEND=headless " +
                          "RASTRON_SNAPSHOT=shots " + (setting ? c.how : "") + " " RASTRON_BINARY " " +
                          (setting ? "" : c.how) + " " + kPictureFile + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(shots)) ++count;
    EXPECT_EQ(count, c.snapshots);
  }
}

}  // namespace
}  // namespace rastron::testing

namespace rastron::testing {
namespace {

// Three frames of 20 by 10 pixels, each the one colour of its number (red,
// green, blue), every pixel its own code; each after a control extension of
// 100 ms. Where each part of the file begins, to cut the file there.
struct CutAnimation {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> control, descriptor, raster, end;
};

constexpr int kCutWidth = 20;
constexpr int kCutHeight = 10;
const std::vector<std::uint8_t> kCutColours = {0, 0, 0, 252, 0, 0, 0, 252, 0, 0, 0, 252};

CutAnimation MakeCutAnimation() {
  CutAnimation a;
  const std::vector<std::uint8_t> control = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};
  const std::size_t header = 13 + kCutColours.size();
  for (int k = 0; k < 3; ++k) {
    GifPicture picture{kCutWidth, kCutHeight, 2, kCutColours, {}};
    picture.pixels.assign(kCutWidth * kCutHeight, static_cast<std::uint8_t>(k + 1));
    std::vector<std::uint8_t> still = BuildGif(picture);
    if (k == 0) a.bytes.assign(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(header));
    a.control.push_back(a.bytes.size());
    a.bytes.insert(a.bytes.end(), control.begin(), control.end());
    a.descriptor.push_back(a.bytes.size());
    a.raster.push_back(a.bytes.size() + 11);
    a.bytes.insert(a.bytes.end(), still.begin() + static_cast<std::ptrdiff_t>(header), still.end() - 1);
    a.end.push_back(a.bytes.size());
  }
  a.bytes.push_back(0x3B);
  return a;
}

// The frame recorder that also keeps the text of every message box shown
// for the time messages take.
class MessageRecorder : public FrameRecorder {
 public:
  void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (display.mode == pc::VideoMode::Text && wait_ms == kMessageMs) messages_.push_back(pc::TextRowUtf8(display, 12));
    FrameRecorder::Pump(display, keys, wait_ms);
  }
  std::vector<std::string> messages_;
};

// The frame numbers (1 to 3) of the top and bottom rows a recorded screen shows.
std::pair<int, int> RowsShown(const std::vector<RgbTriple>& shown) {
  auto number = [](RgbTriple c) { return c.red != 0 ? 1 : c.green != 0 ? 2 : c.blue != 0 ? 3 : 0; };
  return {number(shown[0]), number(shown[static_cast<std::size_t>((kCutHeight - 1) * pc::kMcgaWidth)])};
}

class CutAnimationTest : public PlayKeysTest {};

TEST_F(CutAnimationTest, ThePlayToldOfTheFilesEndOnceAndGoesOnOverTheFramesThereAre) {
  const CutAnimation a = MakeCutAnimation();
  using Rows = std::pair<int, int>;
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<Rows> round;  // the changes of the screen a round makes
    bool told;
  };
  const Rows kCut{3, 2};  // the last frame's top rows came, its bottom rows are the frame before
  const Case kCases[] = {
      {"in the last frame's raster", a.raster[2] + (a.end[2] - a.raster[2]) / 2, {{1, 1}, {2, 2}, kCut}, true},
      // The last frame's empty layer leaves the screen as it was.
      {"in the last frame's first sub-block length", a.raster[2], {{1, 1}, {2, 2}}, true},
      {"in the last frame's descriptor", a.descriptor[2] + 5, {{1, 1}, {2, 2}}, true},
      {"in the last frame's control extension", a.control[2] + 3, {{1, 1}, {2, 2}}, true},
      {"where the trailer would be", a.end[2], {{1, 1}, {2, 2}, {3, 3}}, false},
  };
  for (const char* free_memory : {static_cast<const char*>(nullptr), "64000"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (free_memory != nullptr ? ", without the screen copy" : ""));
      if (free_memory != nullptr) setenv("RASTRON_FREE_MEMORY", free_memory, 1);
      WriteFile(kPictureFile, {a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(c.length)});
      MessageRecorder recorder;
      const std::size_t shown = 3 * c.round.size();
      recorder.KeysAtFrame(static_cast<int>(shown) - 1, kEsc);
      recorder.Script(kOpenAndPlay);
      EXPECT_EQ(RunBodyOn(recorder, RastronMain), 0);
      unsetenv("RASTRON_FREE_MEMORY");
      EXPECT_TRUE(recorder.InputEnded());
      EXPECT_EQ(recorder.FinalWords(), "");
      if (c.told) {
        ASSERT_EQ(recorder.messages_.size(), 1u);
        EXPECT_NE(recorder.messages_[0].find(" File Read Error... PICTURE.GIF ends early "), std::string::npos);
      } else {
        EXPECT_TRUE(recorder.messages_.empty());
      }
      ASSERT_EQ(recorder.frames_.size(), shown);
      for (std::size_t k = 0; k < shown; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(RowsShown(recorder.frames_[k]), c.round[k % c.round.size()]);
      }
    }
  }
}

TEST_F(CutAnimationTest, AFrameTheFileCutsShortIsAPictureCutShort) {
  const CutAnimation a = MakeCutAnimation();
  // The file ends in the middle of the last frame's raster.
  const std::size_t length = a.raster[2] + (a.end[2] - a.raster[2]) / 2;
  WriteFile(kPictureFile, {a.bytes.begin(), a.bytes.begin() + static_cast<std::ptrdiff_t>(length)});
  AnimateFrames = false;
  struct Case {
    int frame;
    bool cut;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.frame);
    WantedFrame = c.frame;
    ASSERT_EQ(RunBody(ReadAndDecode), 0);
    EXPECT_EQ(FrameCount, 3);
    EXPECT_EQ(FileEndedEarly, c.cut);
    EXPECT_EQ(RowsShown(FrameRecorder::Colours(pc::CurrentDisplay())),
              c.cut ? std::pair(3, 2) : std::pair(c.frame + 1, c.frame + 1));
  }
  // The plot of the cut frame fails as a cut picture's does; the frame
  // before it is plotted.
  for (const Case& c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.frame);
    std::string command = "cd '" + directory_.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY " RASTRON_BINARY " --plot " + kPictureFile +
                          " --frame " + std::to_string(c.frame) + " > pens.txt 2> errors.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.cut ? 3 : 0) << Slurp(directory_ / "errors.txt");
  }
}

TEST_F(CutAnimationTest, AFileThatCannotBeReadOrMovedInEndsWhereItStops) {
  const CutAnimation a = MakeCutAnimation();
  WriteFile(kPictureFile, a.bytes);
  ASSERT_EQ(RunBody([] {
              FileName = kPictureFile;
              if (!OpenGifFile() || !ReadGifHeader()) return 1;
              ReadColorTable();
              // The file stops answering just as its frames are counted.
              pc::Close(GifFile);
              const FrameTally tally = CountFrames();
              EXPECT_EQ(tally.frames, 1);
              EXPECT_TRUE(tally.ends_early);
              EXPECT_TRUE(FileEndedEarly);
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace rastron::testing
