// A long scripted session of a thousand pictures on the headless front-end:
// after start-up the program takes nothing from the heap and its memory
// stays where it was. A program of its own, because it replaces the global
// allocation functions to count every call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "gif/animation.h"
#include "gif/fit_reduction.h"
#include "platform/frontends/headless/headless.h"
#include "platform/machine.h"
#include "shell/main_loop.h"

namespace {

// Allocations are counted only while this is set.
bool Counting = false;
// Calls of operator new, and of malloc, calloc and realloc, while counting.
long NewCalls = 0;
[[maybe_unused]] long MallocCalls = 0;

void* CountedNew(std::size_t size) {
  if (Counting) ++NewCalls;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// AddressSanitizer owns malloc and holds freed blocks back for a while.
#if defined(__SANITIZE_ADDRESS__)
#define RASTRON_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASTRON_UNDER_ASAN 1
#endif
#endif

// The C library's allocations too, where no sanitizer owns malloc.
#if !defined(RASTRON_UNDER_ASAN)
#define RASTRON_COUNTS_MALLOC 1
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* malloc(std::size_t size) noexcept {
  if (Counting) ++MallocCalls;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  if (Counting) ++MallocCalls;
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  if (Counting) ++MallocCalls;
  return __libc_realloc(block, size);
}
}
#endif

namespace rastron {
namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 1000;
// The pictures after this many have seen every file and every key once.
constexpr int kWarmUpPictures = 10;
// How far the peak resident size may still move after the warm-up: the C
// library's own blocks (the FILE of each fopen, the DIR of each opendir) do
// not always land in the same place, and may touch a few more pages once. Anything kept per picture, even a kilobyte,
// would add up to far more over the pictures that follow.
constexpr long kPeakSlackKb = 256;

// The peak resident size of the process in kB, read without the heap.
long PeakResidentKb() {
  static std::array<char, 4096> status{};
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, status.data(), status.size() - 1);
  close(fd);
  status[static_cast<std::size_t>(std::max<ssize_t>(n, 0))] = '\0';
  const char* line = std::strstr(status.data(), "VmHWM:");
  return line == nullptr ? -1 : std::strtol(line + 6, nullptr, 10);
}

// Bytes in use from the C library's heap.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Counts the file lists the program shows and switches the counting on at
// the second (the start of picture 2) and off after the last picture.
class CountingFrontend : public pc::HeadlessFrontend {
 public:
  void Pump(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    if (wait_ms > 0) paused_ = true;
    if (wait_ms == pc::kWaitForKey && keys.Empty()) {
      // A refused file comes back to the list after a pause, with no other
      // key wait between.
      bool on_list = ShowsTheList(display);
      if (on_list && (!was_on_list_ || paused_)) NewList();
      was_on_list_ = on_list;
      paused_ = false;
    }
    HeadlessFrontend::Pump(display, keys, wait_ms);
  }
  // The tone log would grow with every picture; the speaker is not heard here.
  void Speaker(int) override {}

  int lists_ = 0;
  long peak_after_warm_up_kb_ = 0;
  long peak_at_end_kb_ = 0;
  std::size_t heap_at_start_ = 0;
  std::size_t heap_at_end_ = 0;

 private:
  static bool ShowsTheList(const pc::Display& display) {
    constexpr std::string_view kHeading = "Current Directory is ";
    for (std::size_t i = 0; i < kHeading.size(); ++i) {
      if (display.text[i].code != static_cast<std::uint8_t>(kHeading[i])) return false;
    }
    return true;
  }
  void NewList() {
    ++lists_;
    if (lists_ == 2) {
      heap_at_start_ = HeapInUse();
      Counting = true;
    }
    if (lists_ == kWarmUpPictures + 1) peak_after_warm_up_kb_ = PeakResidentKb();
    if (lists_ == kPictures + 1) {
      Counting = false;
      peak_at_end_kb_ = PeakResidentKb();
      heap_at_end_ = HeapInUse();
    }
  }
  bool was_on_list_ = false;
  bool paused_ = false;
};

// The keys of picture i: the list moved to file i % files (the list starts
// at the first name each time), then what is done with it.
std::string PictureKeys(int i, int files, bool shown) {
  std::string keys;
  for (int k = 0; k < i % files; ++k) keys += std::string(1, '\0') + 'M';  // Right
  keys += '\r';
  if (!shown) return keys;  // refused: the list comes back by itself
  keys += ' ';
  // Palette keys, the zoom viewer, the palette editor, the eight colours,
  // a plot with the dialog's settings kept, and back to the list.
  keys += "g+-prc";
  keys += "z+6" + std::string(1, '\0') + "Hz";
  keys += "e+m-e";
  keys += "88";
  keys += "d\r\r  ";
  keys += '\x1b';
  return keys;
}

class SteadyMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "rastron-memory-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }
  fs::path directory_;
  fs::path previous_;
};

// A thousand pictures looked at and plotted; with fit, the 640x480 one among
// them is reduced to the screen and plotted too.
void ShowAThousandPictures(bool fit) {
  FitLargePictures = fit;
  NewCalls = 0;
  // Sorted as the list shows them; the first and last are refused.
  std::ofstream("BAD.GIF") << std::string("GIX87a\x01\x00\x01\x00\x00\x00\x00", 13);
  for (const char* name : {"CHECKER.GIF", "MANDEL.GIF", "RINGS.GIF", "SUNSET.GIF"}) {
    fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / name, name);
  }
  // A name too long to be kept inside a short string.
  fs::copy_file("SUNSET.GIF", "SUNSET_OVER_THE_SEA_IN_WINTER.GIF");
  std::ofstream("ZERO.GIF") << std::string(
      "GIF87a\x00\x00\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02", 24);
  constexpr int kFiles = 7;
  std::string script;
  for (int i = 0; i < kPictures; ++i) {
    int file = i % kFiles;
    script += PictureKeys(i, kFiles, file != 0 && file != kFiles - 1);
  }
  script += '\x1b';

  CountingFrontend frontend;
  frontend.Script(script);
  EXPECT_EQ(pc::RunProgram(frontend, RastronMain), 0) << frontend.FinalWords();
  EXPECT_FALSE(frontend.InputEnded()) << "the script went astray: " << frontend.lists_ << " lists";
  EXPECT_EQ(frontend.lists_, kPictures + 1);
  EXPECT_EQ(NewCalls, 0) << "operator new called during pictures 2 to " << kPictures;
#if defined(RASTRON_COUNTS_MALLOC)
  // What is left is the C library's own: the DIR of each opendir, given back
  // at closedir.
  std::printf("C library allocations during pictures 2 to %d: %ld\n", kPictures, MallocCalls);
#endif
  // The heap gives back what the script's used keys held, and grows by nothing.
  EXPECT_LE(frontend.heap_at_end_, frontend.heap_at_start_);
  EXPECT_GT(frontend.peak_after_warm_up_kb_, 0);
#if !defined(RASTRON_UNDER_ASAN)
  EXPECT_LE(frontend.peak_at_end_kb_, frontend.peak_after_warm_up_kb_ + kPeakSlackKb);
  std::printf("Peak resident size after %d pictures: %ld kB; after %d: %ld kB\n", kWarmUpPictures,
              frontend.peak_after_warm_up_kb_, kPictures, frontend.peak_at_end_kb_);
#endif
  // The session did what its keys meant: each shown 256-colour file was plotted.
  for (const char* plot : {"CHECKER.RX1", "RINGS.RX1", "SUNSET.RX1", "SUNSET_OVER_THE_SEA_IN_WINTER.RX1"})
    EXPECT_TRUE(fs::exists(plot)) << plot;
  EXPECT_EQ(fs::exists("MANDEL.RX1"), fit);
  FitLargePictures = false;
}

TEST_F(SteadyMemoryTest, AThousandPicturesTakeNothingFromTheHeap) { ShowAThousandPictures(false); }

TEST_F(SteadyMemoryTest, AThousandPicturesReducedToTheScreenTakeNothingFromTheHeap) { ShowAThousandPictures(true); }

// Plays an animation frame after frame: counts allocations and the peak
// resident size from frame kWarmUpFrames on, and leaves the picture after
// kFramesPlayed.
class PlayingFrontend : public pc::HeadlessFrontend {
 public:
  static constexpr int kWarmUpFrames = 50;
  static constexpr int kFramesPlayed = 2050;
  void AwaitKey(const pc::Display& display, pc::KeyboardBuffer& keys, int wait_ms) override {
    ++waits_;
    if (waits_ == kWarmUpFrames) {
      peak_after_warm_up_kb_ = PeakResidentKb();
      Counting = true;
    }
    if (waits_ == kFramesPlayed) {
      Counting = false;
      peak_at_end_kb_ = PeakResidentKb();
      TypeAhead("\x1b");
    }
    HeadlessFrontend::AwaitKey(display, keys, wait_ms);
  }
  void Speaker(int) override {}
  int waits_ = 0;
  long peak_after_warm_up_kb_ = 0;
  long peak_at_end_kb_ = 0;
};

// Two thousand frames of an animation that loops for ever: the file is read
// as it plays, and nothing is kept per frame.
TEST_F(SteadyMemoryTest, TwoThousandFramesTakeNothingFromTheHeap) {
  fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "BOUNCE.GIF", "BOUNCE.GIF");
  AnimateFrames = true;
  NewCalls = 0;
  PlayingFrontend frontend;
  frontend.Script("\r\r");
  pc::RunProgram(frontend, RastronMain);
  AnimateFrames = false;
  EXPECT_EQ(frontend.waits_, PlayingFrontend::kFramesPlayed);
  EXPECT_EQ(NewCalls, 0) << "operator new called while frames played";
#if !defined(RASTRON_UNDER_ASAN)
  EXPECT_LE(frontend.peak_at_end_kb_, frontend.peak_after_warm_up_kb_ + kPeakSlackKb);
  std::printf("Peak resident size after %d frames: %ld kB; after %d: %ld kB\n", PlayingFrontend::kWarmUpFrames,
              frontend.peak_after_warm_up_kb_, PlayingFrontend::kFramesPlayed, frontend.peak_at_end_kb_);
#endif
}

}  // namespace
}  // namespace rastron
