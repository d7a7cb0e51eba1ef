// The PC speaker through SDL audio: square waves that begin and end at the
// moments they are switched, whatever the audio buffer's size.
#include "platform/frontends/window/sdl_speaker.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/frontends/sdl_loader.h"
#include "platform/frontends/signal_free_thread.h"
#include "platform/frontends/window/quiet_stderr.h"

namespace rastron::pc {
namespace {

constexpr int kSampleRate = 48000;
// A buffer of exactly 10 ms: a device that paces itself in whole milliseconds
// then keeps the stream in step with the clock.
constexpr int kBufferSamples = 480;
// How long closing waits at most for the stream to reach the last switch.
constexpr int kLongestDrainMs = 50;
// The square wave's height, well below full scale.
constexpr float kAmplitude = 0.15f;

// A switch of the speaker: the frequency from then on and when it happened
// on the performance counter.
struct SpeakerChange {
  int hertz = 0;
  Uint64 counter = 0;
};

// The audio device, 0 when there is none.
SDL_AudioDeviceID Device = 0;
// The thread that opens the device beside the window's first frames, until
// the speaker is first used, and whether it was started since the last close.
std::jthread Opener;
bool OpeningStarted = false;
// Switches not yet reached by the sample stream, in order (shared with the
// audio thread under the device lock).
std::array<SpeakerChange, 64> Changes{};
std::size_t ChangeHead = 0;
std::size_t ChangeCount = 0;
// The sample stream's clock: the sample that sounds the moment AnchorCounter
// was read, set again whenever the speaker is silent and nothing is pending.
std::int64_t AnchorSample = 0;
Uint64 AnchorCounter = 0;
// The number of the next sample the audio thread writes.
std::int64_t NextSample = 0;
// What the stream plays now, and where in its period the wave is.
int PlayingHertz = 0;
double Phase = 0.0;

std::int64_t SampleAt(Uint64 counter) {
  auto elapsed = static_cast<double>(static_cast<std::int64_t>(counter - AnchorCounter));
  return AnchorSample +
         static_cast<std::int64_t>(elapsed * kSampleRate / static_cast<double>(SDL_GetPerformanceFrequency()));
}

// Takes the next pending change that falls on or before sample, if any.
bool TakeChangeDue(std::int64_t sample) {
  if (ChangeCount == 0 || SampleAt(Changes[ChangeHead].counter) > sample) return false;
  PlayingHertz = Changes[ChangeHead].hertz;
  ChangeHead = (ChangeHead + 1) % Changes.size();
  --ChangeCount;
  return true;
}

float NextWaveSample() {
  if (PlayingHertz <= 0 || PlayingHertz * 2 > kSampleRate) return 0.0f;
  Phase += static_cast<double>(PlayingHertz) / kSampleRate;
  if (Phase >= 1.0) Phase -= 1.0;
  return Phase < 0.5 ? kAmplitude : -kAmplitude;
}

// Fills one buffer of the stream. A change made now lands one buffer after
// the buffer being written, so the latency is one buffer and durations are
// exact to the sample.
void FillAudio(void* /*user*/, Uint8* stream, int length) {
  auto* out = reinterpret_cast<float*>(stream);
  int count = length / static_cast<int>(sizeof(float));
  if (ChangeCount == 0 && PlayingHertz == 0) {
    AnchorCounter = SDL_GetPerformanceCounter();
    AnchorSample = NextSample + count;
  }
  for (int i = 0; i < count; ++i, ++NextSample) {
    while (TakeChangeDue(NextSample)) {
    }
    out[i] = NextWaveSample();
  }
}

// Switches wait that the stream has not reached yet.
bool SwitchesPending() {
  SDL_LockAudioDevice(Device);
  const bool pending = ChangeCount > 0;
  SDL_UnlockAudioDevice(Device);
  return pending;
}

// ALSA's error handler as the sound library declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}

// ALSA reports a missing card or device on standard error, line by line,
// while SDL probes it; a handler of ours keeps that off the user's terminal.
// Where ALSA is not installed there is nothing to quiet.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

// The sound drivers tried in turn where the user names none: SDL's first
// choice (ALSA, which reaches the sound servers through their plugins),
// then PipeWire's own client, for a PipeWire server without ALSA's plugin.
constexpr std::array<const char*, 2> kSoundDrivers{nullptr, "pipewire"};

// Whether SDL's list of sound drivers holds one named name.
bool HasSoundDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (const char* driver = SDL_GetAudioDriver(i); driver != nullptr && name == driver) return true;
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat entry {};
  return stat(path.c_str(), &entry) == 0;
}

// Whether a directory holds an entry whose name begins with prefix or, when
// suffix is given, ends with it.
bool HoldsEntry(const char* path, std::string_view prefix, std::string_view suffix = {}) {
  DIR* directory = opendir(path);
  if (directory == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    found = suffix.empty() ? name.starts_with(prefix) : name.ends_with(suffix);
    if (found) break;
  }
  closedir(directory);
  return found;
}

// Where ALSA finds the cards' sound devices, and the folders of the
// configuration files that plugins install.
constexpr std::string_view kSoundDevices = "/dev/snd";
constexpr std::array<std::string_view, 2> kPluginFolders{"/etc/alsa/conf.d", "/usr/share/alsa/alsa.conf.d"};
// The system's own configuration file.
constexpr std::string_view kSystemConfiguration = "/etc/asound.conf";

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether SDL's own first choice of sound driver is worth its attempt: it
// is ALSA where SDL has no PulseAudio driver, which comes before it.
bool FirstChoiceCanPlay() { return HasSoundDriver("pulseaudio") || AlsaCanPlay(); }

// Starts SDL's sound with driver (SDL's choice when null) and opens the
// default device; the device, or 0.
SDL_AudioDeviceID OpenDeviceWith(const char* driver) {
  if (driver != nullptr) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  SDL_AudioDeviceID device = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = FillAudio;
    SDL_AudioSpec got{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (driver != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return device;
}

// Opens the device on this thread.
bool OpenDevice() {
  if (Device != 0) return true;
  if (!SoundWanted()) return false;
  QuietAlsa();
  // The sound servers' clients print their failures themselves.
  QuietStandardError quiet;
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const bool chosen = named != nullptr && *named != '\0';
  for (const char* driver : kSoundDrivers) {
    if (driver == nullptr && !chosen && !FirstChoiceCanPlay()) continue;
    Device = OpenDeviceWith(driver);
    if (Device != 0 || chosen) break;
  }
  if (Device == 0) return false;
  ChangeHead = ChangeCount = 0;
  PlayingHertz = 0;
  // As after every silence, a switch made now lands one buffer on: the
  // first buffer may be written at any moment, even before the switch.
  NextSample = 0;
  AnchorSample = kBufferSamples;
  AnchorCounter = SDL_GetPerformanceCounter();
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

// Waits for the opening thread, if one runs.
void FinishOpening() {
  if (Opener.joinable()) Opener.join();
}

}  // namespace

// Where it has none, ALSA's attempt would read its whole configuration,
// start SDL's search for devices and keep some 1 MiB, only to open nothing.
bool AlsaCanPlay(std::string_view root) {
  if (!Setting("ALSA_CONFIG_PATH").empty() || !Setting("ALSA_CONFIG_DIR").empty()) return true;
  const std::string system(root);
  if (HoldsEntry((system + std::string(kSoundDevices)).c_str(), "pcmC")) return true;
  for (std::string_view folder : kPluginFolders) {
    if (HoldsEntry((system + std::string(folder)).c_str(), {}, ".conf")) return true;
  }
  if (Exists(system + std::string(kSystemConfiguration))) return true;
  const std::string home = Setting("HOME");
  std::string user_config = Setting("XDG_CONFIG_HOME");
  if (user_config.empty() && !home.empty()) user_config = home + "/.config";
  if (!user_config.empty() && Exists(user_config + "/alsa/asoundrc")) return true;
  return !home.empty() && Exists(home + "/.asoundrc");
}

void StartOpeningSpeaker() {
  if (OpeningStarted) return;
  OpeningStarted = true;
  if (Device == 0 && SoundWanted()) Opener = StartSignalFreeThread([] { OpenDevice(); });
}

bool OpenSpeaker() {
  OpeningStarted = true;
  FinishOpening();
  return OpenDevice();
}

void SetSpeaker(int hertz) {
  StartOpeningSpeaker();
  FinishOpening();
  if (Device == 0) return;
  SDL_LockAudioDevice(Device);
  if (ChangeCount < Changes.size()) {
    Changes[(ChangeHead + ChangeCount) % Changes.size()] = SpeakerChange{hertz, SDL_GetPerformanceCounter()};
    ++ChangeCount;
  }
  SDL_UnlockAudioDevice(Device);
}

void CloseSpeaker() {
  FinishOpening();
  OpeningStarted = false;
  if (Device == 0) return;
  // The switches made are played out first, and the buffer that holds the
  // last of them: a tone just before the end sounds whole.
  for (int waited = 0; waited < kLongestDrainMs && SwitchesPending(); ++waited) SDL_Delay(1);
  SDL_Delay(kBufferSamples * 1000 / kSampleRate);
  SDL_CloseAudioDevice(Device);
  Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace rastron::pc
