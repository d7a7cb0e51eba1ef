// Bad input through the whole program: damaged and odd GIF files, files and
// directories that cannot be used, plot files that cannot be made or written.
// Each case says what the user is shown, how the run ends and what is left.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The picture most cases start from: 4 by 4 pixels in four colours (white,
// red, green, white), so that a plot with one pen a file makes two files.
std::vector<std::uint8_t> SmallPicture() {
  GifPicture picture;
  picture.width = 4;
  picture.height = 4;
  picture.bits_per_pixel = 2;
  picture.colours = {255, 255, 255, 255, 0, 0, 0, 255, 0, 255, 255, 255};
  picture.pixels = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
  return BuildGif(picture);
}

// Where each structure of SmallPicture begins.
constexpr std::size_t kColourTableAt = 13;
constexpr std::size_t kDescriptorAt = 25;
constexpr std::size_t kMinCodeSizeAt = 35;
constexpr std::size_t kFirstLengthAt = 36;
constexpr std::size_t kFirstDataAt = 37;

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// A picture of width by height (each as stored, 0 to 65535) whose raster is
// a few codes of minimum code size 2: Clear, two pixels, End.
std::vector<std::uint8_t> SizedPicture(int width, int height) {
  return BuildGifFile(CodedPicture(width, height, 2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}));
}

void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The names in the current directory, sorted.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// True when this process holds a file of the current directory open.
bool HoldsAFileHere() {
  std::string here = fs::current_path().string() + "/";
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    fs::path target = fs::read_symlink(fd.path(), error);
    if (!error && target.string().rfind(here, 0) == 0) return true;
  }
  return false;
}

// How the run ends: the script used up at one of these waits, or the
// program ending by itself.
enum class Ending { AtList, AtPrompt, AtPicture, ByItself };

// The plot dialog's keys for six pens, and for one pen a file (two files
// from SmallPicture), without the wait for a key that a failed plot skips.
const std::string kPlotSixPensNoWait = "D" + DialogKeys(6, 0, 6, 0, false);
const std::string kPlotOnePenNoWait = "D" + DialogKeys(1, 0, 6, 0, false);

struct Case {
  const char* name;
  void (*prepare)();  // makes the files in the current directory
  std::string keys;
  std::string shown;  // text some pause showed, kPicture, or "" for none
  int exit_code;
  std::string report;  // start of the run-time error report, or ""
  Ending ending;
  std::vector<std::string> files;  // the directory's names afterwards
  bool as_other_user = false;      // run where permissions apply to us
  void (*check)(const WatchingFrontend&) = nullptr;
  void (*before_first_key)() = nullptr;  // done to the files at the list
};

void ExpectTone(const WatchingFrontend& frontend, int hertz, int ms) {
  bool sounded = std::any_of(frontend.Tones().begin(), frontend.Tones().end(),
                             [&](const pc::ToneRecord& t) { return t.hertz == hertz && t.duration_ms == ms; });
  EXPECT_TRUE(sounded) << hertz << " Hz for " << ms << " ms";
}

// Only the image's own pixels were drawn: the rest of the screen is colour 0.
void ExpectNothingOutsideTheImage(int width, int height) {
  const auto& video = pc::CurrentDisplay().video_memory;
  for (int y = 0; y < pc::kMcgaHeight; ++y) {
    for (int x = (y < height ? width : 0); x < pc::kMcgaWidth; ++x) {
      ASSERT_EQ(video[static_cast<std::size_t>(y * pc::kMcgaWidth + x)], 0) << x << "," << y;
    }
  }
}

const std::string kEndsEarly = " File Read Error... A.GIF ends early ";
const std::string kRunTimeError101 = "Runtime error 101 at ";
const std::vector<std::string> kJustTheGif = {"A.GIF"};

const Case kCases[] = {
    // Files cut short: two seconds of the message, then the list when the
    // picture had not begun, or the picture as far as it came.
    {"cut in the header", [] { Put("A.GIF", Cut(SmallPicture(), 7)); }, "\r", kEndsEarly, 0, "", Ending::AtList,
     kJustTheGif},
    {"cut in the colour table", [] { Put("A.GIF", Cut(SmallPicture(), kColourTableAt + 5)); }, "\r", kEndsEarly, 0, "",
     Ending::AtList, kJustTheGif},
    {"cut in the descriptor", [] { Put("A.GIF", Cut(SmallPicture(), kDescriptorAt + 4)); }, "\r", kEndsEarly, 0, "",
     Ending::AtList, kJustTheGif},
    {"cut before the first length byte", [] { Put("A.GIF", Cut(SmallPicture(), kFirstLengthAt)); }, "\r ", kEndsEarly,
     0, "", Ending::AtPicture, kJustTheGif},
    {"cut inside a sub-block", [] { Put("A.GIF", Cut(SmallPicture(), kFirstDataAt + 1)); }, "\r ", kEndsEarly, 0, "",
     Ending::AtPicture, kJustTheGif},
    {"zero-length file", [] { Put("A.GIF", {}); }, "\r", kEndsEarly, 0, "", Ending::AtList, kJustTheGif},
    {"two bytes, not a signature",
     [] {
       Put("A.GIF", {'G', 'X'});
     },
     "\r", "Invalid GIF Signature", 0, "", Ending::AtList, kJustTheGif},
    // Files the reader refuses: two seconds of its message, then the list.
    {"bad signature", [] { Put("A.GIF", WithByte(SmallPicture(), 2, 'X')); }, "\r", "Invalid GIF Signature", 0, "",
     Ending::AtList, kJustTheGif},
    {"minimum code size 0", [] { Put("A.GIF", WithByte(SmallPicture(), kMinCodeSizeAt, 0)); }, "\r",
     "Invalid GIF Code Size", 0, "", Ending::AtList, kJustTheGif},
    {"minimum code size 1", [] { Put("A.GIF", WithByte(SmallPicture(), kMinCodeSizeAt, 1)); }, "\r",
     "Invalid GIF Code Size", 0, "", Ending::AtList, kJustTheGif},
    {"minimum code size 12", [] { Put("A.GIF", WithByte(SmallPicture(), kMinCodeSizeAt, 12)); }, "\r",
     "Invalid GIF Code Size", 0, "", Ending::AtList, kJustTheGif},
    {"minimum code size 255", [] { Put("A.GIF", WithByte(SmallPicture(), kMinCodeSizeAt, 255)); }, "\r",
     "Invalid GIF Code Size", 0, "", Ending::AtList, kJustTheGif},
    {"width 0", [] { Put("A.GIF", SizedPicture(0, 4)); }, "\r", "Unsupported GIF Image Size", 0, "", Ending::AtList,
     kJustTheGif},
    {"height 0", [] { Put("A.GIF", SizedPicture(4, 0)); }, "\r", "Unsupported GIF Image Size", 0, "", Ending::AtList,
     kJustTheGif},
    {"width 32768", [] { Put("A.GIF", SizedPicture(32768, 4)); }, "\r", "Unsupported GIF Image Size", 0, "",
     Ending::AtList, kJustTheGif},
    {"height 65535", [] { Put("A.GIF", SizedPicture(4, 65535)); }, "\r", "Unsupported GIF Image Size", 0, "",
     Ending::AtList, kJustTheGif},
    {"65535 by 65535 with little data", [] { Put("A.GIF", SizedPicture(65535, 65535)); }, "\r",
     "Unsupported GIF Image Size", 0, "", Ending::AtList, kJustTheGif},
    {"trailer before any image",
     [] { Put("A.GIF", WithByte(Cut(SmallPicture(), kDescriptorAt + 1), kDescriptorAt, 0x3B)); }, "\r",
     "No Picture in GIF File", 0, "", Ending::AtList, kJustTheGif},
    {"a stray byte before the image", [] { Put("A.GIF", WithByte(SmallPicture(), kDescriptorAt, 0x99)); }, "\r",
     "Invalid GIF Block", 0, "", Ending::AtList, kJustTheGif},
    // Damaged rasters: the picture shows what they give, within the image.
    {"32767 by 32767 with little data", [] { Put("A.GIF", SizedPicture(32767, 32767)); }, "\r ", kPicture, 0, "",
     Ending::AtPicture, kJustTheGif},
    {"first sub-block of length 0", [] { Put("A.GIF", WithByte(SmallPicture(), kFirstLengthAt, 0)); }, "\r ", kPicture,
     0, "", Ending::AtPicture, kJustTheGif, false, [](const WatchingFrontend&) { ExpectNothingOutsideTheImage(0, 0); }},
    // Clear, 0, then 7 twice: the second 7 makes entry 7 its own prefix, and
    // the third 7 (now 4 bits wide) walks a chain that never ends.
    {"a code stream whose chain loops",
     [] {
       Put("A.GIF", BuildGifFile(CodedPicture(4, 4, 2, {{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}})));
     },
     "\r ", kPicture, 0, "", Ending::AtPicture, kJustTheGif, false,
     [](const WatchingFrontend&) { ExpectNothingOutsideTheImage(4, 4); }},
    {"more pixels than the image",
     [] {
       std::vector<Code> codes;
       for (int i = 0; i < 40; ++i) codes.insert(codes.end(), {{4, 3}, {static_cast<unsigned>(1 + i % 3), 3}});
       codes.push_back({5, 3});
       Put("A.GIF", BuildGifFile(CodedPicture(2, 2, 2, codes)));
     },
     "\r ", kPicture, 0, "", Ending::AtPicture, kJustTheGif, false,
     [](const WatchingFrontend&) { ExpectNothingOutsideTheImage(2, 2); }},
    // Names that cannot be opened.
    {"a file that disappears between the list and the open",
     [] { Put("A.GIF", SmallPicture()); },
     "\r",
     "File open error...",
     0,
     "",
     Ending::ByItself,
     {},
     false,
     nullptr,
     [] { fs::remove("A.GIF"); }},
    {"a directory named like a GIF", [] { fs::create_directory("A.GIF"); }, "\r", "File open error...", 0, "",
     Ending::ByItself, kJustTheGif},
    // Opened without waiting for a writer, and refused as no regular file.
    {"a FIFO named like a GIF", [] { ASSERT_EQ(mkfifo("A.GIF", 0644), 0); }, "\r", "File open error...", 0, "",
     Ending::ByItself, kJustTheGif},
    {"a GIF that may not be read",
     [] {
       Put("A.GIF", SmallPicture());
       fs::permissions("A.GIF", fs::perms::none);
     },
     "\r", "File open error...", 0, "", Ending::ByItself, kJustTheGif, true},
    {"an unreadable current directory",
     [] {
       Put("A.GIF", SmallPicture());
       fs::permissions(".", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
     },
     "\r", "Directory Path Not Valid", 0, "", Ending::AtPrompt, kJustTheGif, true},
    {"a directory that may not be entered",
     [] {
       Put("A.GIF", SmallPicture());
       fs::create_directory("LOCKED");
       fs::permissions("LOCKED", fs::perms::none);
     },
     "DLOCKED\r",
     "Enter New Directory ==>LOCKED",
     0,
     "",
     Ending::AtList,
     {"A.GIF", "LOCKED"},
     true,
     [](const WatchingFrontend& f) { ExpectTone(f, 220, 200); }},
    // Plot files that cannot be made: the plot ends with the file's name in a
    // message, then the picture is back.
    {"a plot in a read-only directory",
     [] {
       Put("A.GIF", SmallPicture());
       fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
     },
     "\r " + kPlotSixPensNoWait, "Plot File Error... A.RX1 cannot be created", 0, "", Ending::AtPicture, kJustTheGif,
     true},
    {"a plot whose file name is a directory",
     [] {
       Put("A.GIF", SmallPicture());
       fs::create_directory("A.RX1");
     },
     "\r " + kPlotSixPensNoWait,
     "Plot File Error... A.RX1 cannot be created",
     0,
     "",
     Ending::AtPicture,
     {"A.GIF", "A.RX1"}},
    // Links planted under the plot files' names, one to a file elsewhere and
    // one to a device that takes nothing: the first is replaced by the plot
    // file, the second refused like any name that is no regular file, and
    // what they point at is left as it was.
    {"links planted under the plot files' names",
     [] {
       Put("A.GIF", SmallPicture());
       fs::create_directory("elsewhere");
       Put("elsewhere/precious", {'k', 'e', 'e', 'p'});
       fs::create_symlink("elsewhere/precious", "A.RX1");
       fs::create_symlink("/dev/full", "A.RX2");
     },
     "\r " + kPlotOnePenNoWait,
     "Plot File Error... A.RX2 cannot be created",
     0,
     "",
     Ending::AtPicture,
     {"A.GIF", "A.RX1", "A.RX2", "elsewhere"},
     false,
     [](const WatchingFrontend&) {
       EXPECT_FALSE(HoldsAFileHere());
       std::ifstream in("elsewhere/precious", std::ios::binary);
       EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
       EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("A.RX1")));
       std::ifstream plot("A.RX1", std::ios::binary);
       std::string text((std::istreambuf_iterator<char>(plot)), std::istreambuf_iterator<char>());
       EXPECT_TRUE(text.ends_with("\r\nSP0;\r\n")) << text;
       EXPECT_EQ(fs::read_symlink("A.RX2"), "/dev/full");
     }},
};

// Runs while the file system checks permissions as an ordinary user would
// see them (as root, by taking another file-system user for the while).
class OtherUser {
 public:
  explicit OtherUser(bool wanted) : active_(wanted && geteuid() == 0) {
    if (active_) setfsuid(kNobody);
  }
  ~OtherUser() {
    if (active_) setfsuid(0);
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool active_;
};

class BadInputTest : public ProgramTest {
 protected:
  void RunCase(const Case& c, int index) {
    fs::path here = directory_ / ("case" + std::to_string(index));
    fs::create_directory(here);
    fs::current_path(here);
    c.prepare();
    WatchingFrontend frontend;
    frontend.before_first_key_ = c.before_first_key;
    frontend.Script(c.keys);
    int code = 0;
    {
      OtherUser other(c.as_other_user);
      code = pc::RunProgram(frontend, RastronMain);
    }
    frontend.Record(pc::CurrentDisplay());
    // A run-time error leaves the picture file open, as the process would end.
    pc::Close(GifFile);
    fs::permissions(here, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(here)) {
      if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all);
    }
    ExpectAnswer(c, frontend, code);
    fs::current_path(directory_);
  }

  void ExpectAnswer(const Case& c, const WatchingFrontend& frontend, int code) {
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(frontend.FinalWords().substr(0, c.report.size()), c.report);
    if (c.report.empty()) {
      EXPECT_EQ(frontend.FinalWords(), "");
    }
    if (!c.shown.empty()) {
      EXPECT_TRUE(frontend.Showed(c.shown)) << c.shown;
    }
    EXPECT_EQ(frontend.InputEnded(), c.ending != Ending::ByItself);
    const pc::Display& display = pc::CurrentDisplay();
    switch (c.ending) {
      case Ending::AtList: EXPECT_TRUE(Row(1).starts_with("Current Directory is ")) << Screen(); break;
      case Ending::AtPrompt: EXPECT_TRUE(Row(1).starts_with("Enter New Directory ==>")) << Screen(); break;
      case Ending::AtPicture: EXPECT_NE(display.mode, pc::VideoMode::Text); break;
      case Ending::ByItself: break;
    }
    EXPECT_EQ(Entries(), c.files);
    if (c.check != nullptr) c.check(frontend);
  }
};

TEST_F(BadInputTest, EachBadInputHasItsAnswer) {
  // Others must reach the cases' directories for the runs as another user.
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCase(c, index++);
  }
}

}  // namespace
}  // namespace rastron::testing
