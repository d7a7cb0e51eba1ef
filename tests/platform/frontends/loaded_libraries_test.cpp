// What a run loads: a headless or a terminal run maps none of the libraries
// of windows and sound; the terminal loads them quietly for its tones, beside
// its first screen, and RASTRON_SOUND=off keeps them out. Read from the running program's
// /proc/<pid>/maps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/key_wait.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The window module, and the libraries that only a window or a tone needs
// (SDL's own where the module is not linked with it).
constexpr std::array<const char*, 7> kWindowAndSoundLibraries{"rastron-sdl", "libSDL2",  "libX11",   "libxcb",
                                                              "libwayland-", "libpulse", "libasound"};

// The window and sound libraries a process has mapped, one name a line.
std::string WindowAndSoundLibraries(const std::string& pid) {
  std::ifstream maps("/proc/" + pid + "/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    std::string file = line.substr(line.rfind('/') + 1);
    for (const char* library : kWindowAndSoundLibraries) {
      if (file.rfind(library, 0) == 0 && found.find(file) == std::string::npos) found += file + "\n";
    }
  }
  return found;
}

// Whether the process has any shared library mapped (its maps were read).
bool MapsAnyLibrary(const std::string& pid) {
  std::ifstream maps("/proc/" + pid + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libc.so") != std::string::npos) return true;
  }
  return false;
}

class LoadedLibrariesTest : public ::testing::Test, protected rastron::testing::TmuxSession {
 protected:
  void SetUp() override {
    directory_ = rastron::testing::NewTemporaryDirectory("rastron-libraries-");
    ASSERT_FALSE(directory_.empty());
    fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "RINGS.GIF", directory_ / "RINGS.GIF");
    socket_ = directory_.filename().string();
  }
  void TearDown() override {
    Tmux("kill-server");
    fs::remove_all(directory_);
  }

  // Runs the program in a tmux session with settings, standard error into a
  // file of its own.
  void StartInTmux(const std::string& settings) {
    std::ofstream(directory_ / "run.sh") << "cd '" << directory_.string() << "'\n"
                                         << "TERM=tmux-256color LANG=C.UTF-8 RASTRON_FRONTEND=terminal " << settings
                                         << " exec " << RASTRON_BINARY << " 2> errors\n";
    Tmux("new-session -d -x 80 -y 25 -s t 'sh " + (directory_ / "run.sh").string() + "'");
  }

  std::string Errors() {
    std::ifstream in(directory_ / "errors");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Shows the picture: its information screen, then the picture, whose
  // completion the speaker announces.
  void ViewThePicture() {
    SendKeys("Enter");
    ASSERT_TRUE(WaitFor("Press any key to view GIF"));
    SendKeys("Space");
    rastron::testing::WaitUntil([&] { return Screen().find("Image Size") == std::string::npos; });
    // The tone of a finished picture comes before the picture loop's key wait.
    ASSERT_TRUE(rastron::testing::WaitUntilWaitingForKey(PanePid()));
  }

  fs::path directory_;
};

using rastron::testing::HaveTmux;

TEST_F(LoadedLibrariesTest, AHeadlessRunMapsNoWindowOrSoundLibrary) {
  std::array<int, 2> keys{};
  ASSERT_EQ(pipe(keys.data()), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, keys[0], 0);
  posix_spawn_file_actions_addclose(&actions, keys[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string run = "cd '" + directory_.string() + "' && RASTRON_FRONTEND=headless exec " + RASTRON_BINARY;
  std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), run.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(keys[0]);
  // The picture and its tone first, then the maps while the picture waits
  // for its next key.
  ASSERT_EQ(write(keys[1], "\r ", 2), 2);
  bool waiting = rastron::testing::WaitUntilWaitingForKey(std::to_string(pid));
  std::string mapped = WindowAndSoundLibraries(std::to_string(pid));
  bool read = MapsAnyLibrary(std::to_string(pid));
  close(keys[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(waiting) << "the program never waited for a key";
  ASSERT_TRUE(read);
  EXPECT_EQ(mapped, "");
}

TEST_F(LoadedLibrariesTest, ATerminalRunMapsThemOnlyForItsTones) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    const char* settings;
    bool loaded_for_the_tone;
  };
  const Case kCases[] = {
      {"a sound device", "SDL_AUDIODRIVER=dummy", true},
      {"no sound device", "SDL_AUDIODRIVER=alsa AUDIODEV=nowhere", true},
      {"the speaker muted", "SDL_AUDIODRIVER=dummy RASTRON_SOUND=off", false},
  };
  const std::string first_socket = socket_;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    socket_ = first_socket + "-" + std::to_string(&c - kCases);
    StartInTmux(c.settings);
    ASSERT_TRUE(WaitFor("Current Directory is")) << Errors();
    std::string pid = PanePid();
    ASSERT_TRUE(MapsAnyLibrary(pid));
    // The speaker's libraries load beside the first screen, where it sounds.
    if (!c.loaded_for_the_tone) {
      EXPECT_EQ(WindowAndSoundLibraries(pid), "") << "at the file list";
    }
    ViewThePicture();
    std::string mapped = WindowAndSoundLibraries(pid);
    EXPECT_EQ(mapped.find("rastron-sdl") != std::string::npos, c.loaded_for_the_tone) << mapped;
    SendKeys("Escape");
    ASSERT_TRUE(WaitFor("Current Directory is"));
    EXPECT_EQ(Screen().find("ALSA"), std::string::npos) << Screen();
    SendKeys("Escape");
    rastron::testing::WaitUntil([&] { return !fs::exists("/proc/" + pid); });
    EXPECT_EQ(Errors(), "");
    Tmux("kill-server");
  }
}

}  // namespace
