// The display as the machine keeps it: a front-end's copy of what a mode
// shows, and the 16-colour pixels a mode set clears.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/pc.h"
#include "support/program_test.h"

namespace rastron {
namespace {

using pc::Display;
using pc::VideoMode;

// A display of mode with every part filled from seed, each part differently.
std::unique_ptr<Display> Filled(VideoMode mode, std::uint8_t seed) {
  auto display = std::make_unique<Display>();
  display->mode = mode;
  display->text.fill(pc::TextCell{seed, static_cast<std::uint8_t>(seed + 1)});
  display->cursor_column = seed % 80;
  display->cursor_row = seed % 25;
  display->cursor_shape = static_cast<std::uint16_t>(seed * 3);
  display->colour_registers.fill(static_cast<std::uint8_t>(seed + 2));
  display->video_memory.fill(static_cast<std::uint8_t>(seed + 3));
  display->ega_height = mode == VideoMode::Ega16 ? 350 : 480;
  display->ega_pixels.fill(static_cast<std::uint8_t>(seed + 4));
  display->ega_palette.fill(static_cast<std::uint8_t>(seed + 5));
  return display;
}

TEST(CopyShownTest, TakesAllThatTheModeShowsAndLeavesTheOtherModesParts) {
  for (VideoMode mode : {VideoMode::Text, VideoMode::Mcga256, VideoMode::Ega16}) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto shown = Filled(mode, 10);
    auto kept = Filled(mode == VideoMode::Text ? VideoMode::Mcga256 : VideoMode::Text, 100);
    const auto before = std::make_unique<Display>(*kept);
    pc::CopyShown(*kept, *shown);
    EXPECT_TRUE(pc::SameDisplay(*kept, *shown));
    EXPECT_EQ(kept->mode, mode);
    EXPECT_EQ(kept->text == shown->text, mode == VideoMode::Text);
    EXPECT_EQ(kept->text == before->text, mode != VideoMode::Text);
    EXPECT_EQ(kept->video_memory == before->video_memory, mode != VideoMode::Mcga256);
    EXPECT_EQ(kept->ega_palette == before->ega_palette, mode != VideoMode::Ega16);
    // The 16-colour rows below the mode's height are no part of it.
    constexpr std::size_t kShownPixels = std::size_t{640} * 350;
    EXPECT_EQ(kept->ega_pixels[kShownPixels - 1], mode == VideoMode::Ega16 ? 14 : 104);
    EXPECT_EQ(kept->ega_pixels[kShownPixels], 104);
  }
}

TEST(CopyShownTest, AChangeInTheModeShownMakesTheDisplaysDifferAgain) {
  auto shown = Filled(VideoMode::Ega16, 1);
  auto kept = std::make_unique<Display>();
  pc::CopyShown(*kept, *shown);
  shown->ega_pixels[640 * 350 - 1] = 9;
  EXPECT_FALSE(pc::SameDisplay(*kept, *shown));
  // Below the mode's height nothing is shown.
  pc::CopyShown(*kept, *shown);
  shown->ega_pixels[640 * 350] = 9;
  EXPECT_TRUE(pc::SameDisplay(*kept, *shown));
}

// Whether two displays hold the same in every part.
bool AllTheSame(const Display& a, const Display& b) {
  return a.mode == b.mode && a.text == b.text && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
         a.cursor_shape == b.cursor_shape && a.colour_registers == b.colour_registers &&
         a.video_memory == b.video_memory && a.ega_height == b.ega_height && a.ega_pixels == b.ega_pixels &&
         a.ega_palette == b.ega_palette;
}

// The display the machine starts from, the first time (which finds it as the
// program was loaded) and after it had been used: the same, and a fresh
// display's but for the colours a reset loads.
TEST(PowerOnTest, EveryResetStartsFromTheSameDisplay) {
  pc::ResetMachine();
  auto first = std::make_unique<Display>(pc::CurrentDisplay());
  auto fresh = std::make_unique<Display>();
  fresh->colour_registers = first->colour_registers;
  fresh->ega_palette = first->ega_palette;
  EXPECT_TRUE(AllTheSame(*first, *fresh));
  pc::SetGraphMode(2);
  pc::PutPixel(3, 3, 9);
  pc::BiosSetVideoMode(pc::kMcgaVideoMode);
  pc::VideoMemory()[5] = 7;
  pc::BiosSetCursorShape(0x2000);
  pc::ResetMachine();
  EXPECT_TRUE(AllTheSame(pc::CurrentDisplay(), *first));
}

class SixteenColourMemoryTest : public testing::ProgramTest {};

// Each way of writing the 16-colour pixels, then mode sets of both heights:
// each mode set finds every pixel black.
TEST_F(SixteenColourMemoryTest, AModeSetClearsWhatEveryWayOfWritingLeft) {
  enum class Write { Pixel, Run, Raster };
  for (Write write : {Write::Pixel, Write::Run, Write::Raster}) {
    SCOPED_TRACE(static_cast<int>(write));
    bool all_black = false;
    RunBody([&] {
      pc::SetGraphMode(2);
      const std::array<std::uint8_t, 3> run{5, 6, 7};
      switch (write) {
        case Write::Pixel: pc::PutPixel(639, 479, 12); break;
        case Write::Run: pc::PutPixelRun(637, 479, run); break;
        case Write::Raster: pc::EgaPixels().back() = 12; break;
      }
      pc::RestoreCrtMode();
      pc::SetGraphMode(1);
      pc::PutPixel(0, 349, 3);
      pc::SetGraphMode(2);
      std::span<std::uint8_t> pixels = pc::EgaPixels();
      all_black = std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
      return 0;
    });
    EXPECT_TRUE(all_black);
  }
}

}  // namespace
}  // namespace rastron
