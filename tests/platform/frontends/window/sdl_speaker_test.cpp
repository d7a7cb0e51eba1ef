// The speaker through SDL audio: a tone lasts from on to off to the
// millisecond, at its frequency, whatever the audio buffer's size. SDL's
// disk driver writes the sample stream to a file that the test reads back.
#include "platform/frontends/window/sdl_speaker.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace rastron::pc {
namespace {

std::vector<float> RecordedSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

TEST(SdlSpeakerTest, ATonesLengthAndPitchAreThoseAskedFor) {
  struct Case {
    const char* name;
    int before_ms;  // from the opening of the device to the tone
    int after_ms;   // from the tone's end to the closing
  };
  const Case kCases[] = {
      {"between silences", 50, 150},
      // The first buffer may be written before the tone or after it.
      {"at once after the opening", 0, 150},
      // What was switched is played before the device closes.
      {"just before the closing", 50, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto file = std::filesystem::temp_directory_path() / ("rastron-speaker-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_TRUE(OpenSpeaker()) << SDL_GetError();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.before_ms));
    // Each switch takes its time somewhere in its call, which can wait for
    // the sound thread: the clock is read on both sides of each.
    auto before_on = std::chrono::steady_clock::now();
    SetSpeaker(440);
    auto after_on = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto before_off = std::chrono::steady_clock::now();
    SetSpeaker(0);
    auto after_off = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    CloseSpeaker();
    unsetenv("SDL_AUDIODRIVER");

    std::vector<float> samples = RecordedSamples(file);
    std::filesystem::remove(file);
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    std::size_t last = samples.size();
    while (last > first && samples[last - 1] == 0.0f) --last;
    ASSERT_LT(first, last) << "no tone in " << samples.size() << " samples";

    // The stream is at 48000 samples a second.
    double sounded_ms = static_cast<double>(last - first) / 48.0;
    double shortest_ms = std::chrono::duration<double, std::milli>(before_off - after_on).count();
    double longest_ms = std::chrono::duration<double, std::milli>(after_off - before_on).count();
    EXPECT_GE(sounded_ms, shortest_ms - 2.0);
    EXPECT_LE(sounded_ms, longest_ms + 2.0);
    int rises = 0;
    for (std::size_t i = first + 1; i < last; ++i) rises += samples[i - 1] < 0 && samples[i] > 0;
    EXPECT_NEAR(rises / (sounded_ms / 1000.0), 440.0, 10.0);
  }
}

}  // namespace
}  // namespace rastron::pc
