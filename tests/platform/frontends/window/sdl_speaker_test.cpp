// The speaker through SDL audio: a tone lasts from on to off to the
// millisecond, at its frequency, whatever the audio buffer's size. SDL's
// disk driver writes the sample stream to a file that the test reads back.
// And ALSA is only tried where it has somewhere to play.
#include "platform/frontends/window/sdl_speaker.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/saved_settings.h"
#include "support/temporary_directory.h"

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
    // The sound thread of a loaded machine is late by a few milliseconds now
    // and then: the best of three tones counts.
    for (int attempt = 1; attempt <= 3; ++attempt) {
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
      const bool within = sounded_ms >= shortest_ms - 2.0 && sounded_ms <= longest_ms + 2.0;
      if (!within && attempt < 3) continue;
      EXPECT_GE(sounded_ms, shortest_ms - 2.0);
      EXPECT_LE(sounded_ms, longest_ms + 2.0);
      int rises = 0;
      for (std::size_t i = first + 1; i < last; ++i) rises += samples[i - 1] < 0 && samples[i] > 0;
      EXPECT_NEAR(rises / (sounded_ms / 1000.0), 440.0, 10.0);
      break;
    }
  }
}

TEST(SdlSpeakerTest, AlsaIsTriedWhereADeviceOrAConfigurationCouldPlay) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* file;     // made below the folder; "" for none
    const char* setting;  // set to the folder; "" for none
    bool can_play;
  };
  const Case kCases[] = {
      {"nothing at all", "", "", false},
      {"a card's playback device", "root/dev/snd/pcmC0D0p", "", true},
      {"a card's control device only", "root/dev/snd/controlC0", "", false},
      {"a sound server's plugin", "root/etc/alsa/conf.d/99-pipewire-default.conf", "", true},
      {"a plugin installed with ALSA", "root/usr/share/alsa/alsa.conf.d/pulse.conf", "", true},
      {"a folder of plugins without one", "root/usr/share/alsa/alsa.conf.d/README", "", false},
      {"the system's configuration", "root/etc/asound.conf", "", true},
      {"the user's configuration", "home/.asoundrc", "", true},
      {"the user's configuration in XDG's place", "home/.config/alsa/asoundrc", "", true},
      {"XDG's place moved", "config/alsa/asoundrc", "XDG_CONFIG_HOME", true},
      {"a configuration named", "", "ALSA_CONFIG_PATH", true},
  };
  const testing::SavedSettings saved{"HOME", "XDG_CONFIG_HOME", "ALSA_CONFIG_PATH", "ALSA_CONFIG_DIR"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = testing::NewTemporaryDirectory("rastron-alsa-");
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder / "root" / "dev");
    fs::create_directories(folder / "home");
    if (*c.file != '\0') {
      fs::create_directories((folder / c.file).parent_path());
      std::ofstream(folder / c.file) << "\n";
    }
    setenv("HOME", (folder / "home").c_str(), 1);
    for (const char* setting : {"XDG_CONFIG_HOME", "ALSA_CONFIG_PATH", "ALSA_CONFIG_DIR"}) unsetenv(setting);
    if (std::string(c.setting) == "XDG_CONFIG_HOME") setenv(c.setting, (folder / "config").c_str(), 1);
    if (std::string(c.setting) == "ALSA_CONFIG_PATH") setenv(c.setting, (folder / "asound.conf").c_str(), 1);
    EXPECT_EQ(AlsaCanPlay((folder / "root").string()), c.can_play);
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace rastron::pc
