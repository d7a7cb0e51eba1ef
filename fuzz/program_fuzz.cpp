// Fuzz target: the whole program, from the file list to the plot, run on a
// GIF file and a script of key codes, through the silent front-end.
//
// The input is split from its end:
//
//   [ GIF file ][ key script ][ script length, 2 bytes little-endian ][ set-up ]
//
// The last byte is the set-up, the two before it the length of the script
// (cut to what is there), and everything before the script is the GIF file.
// An input of fewer than three bytes is a GIF file alone, with no keys. The
// keys are typed one each time the program waits for one (an extended key, 0
// and its scan code, arrives whole); the run ends when the program waits and
// none is left. The set-up byte chooses:
//
//   bits 0-1  the GIF file's name: "A.GIF", "a.gif", "A.TWO.DOTS.GIF" or a
//             name longer than the list's column
//   bits 2-3  free memory: plenty, too little for the zoom blocks, too little
//             for the screen copy; or plenty with larger pictures reduced to
//             fit the 256-colour screen, as --fit asks
//   bit 4     no VGA
//   bit 5     a directory in the way of the first plot file
//   bit 6     a directory in the way of the second plot file
//   bit 7     the picture opened at start, as when the command line names it
//
// Every input runs in a directory of its own under $TMPDIR (or /dev/shm),
// made at start-up and removed at exit, which holds besides the GIF file:
//   EMPTY.GIF    an empty file (a short read)
//   FOLDER.GIF/  a directory with a GIF name (an open that fails)
//   SUB/         a directory without GIF files (the no-files prompt)
//   MANY/        more empty GIF files than the list holds
// The program may change directory only within it: the target is linked with
// --wrap=chdir and the wrapper refuses any other directory as missing. Plot
// files are written next to the picture, the only readable one, so in that
// directory; whatever a run adds to it is removed after the run, and the
// current directory is put back.
//
// Crash artefacts are written relative to the current directory, which is the
// run's directory while an input runs: give -artifact_prefix an absolute path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gif/fit_reduction.h"
#include "platform/frontends/headless/silent.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/main_loop.h"
#include "state/state.h"

namespace {

using rastron::pc::SilentFrontend;

// The names the GIF file may have, by the set-up's low bits, and the first
// plot file of each.
constexpr std::array<std::string_view, 4> kPictureNames{"A.GIF", "a.gif", "A.TWO.DOTS.GIF",
                                                        "A-NAME-LONGER-THAN-THE-LIST-HAS-ROOM-FOR.GIF"};
constexpr std::array<std::string_view, 4> kFirstPlotNames{"A.RX1", "a.RX1", "A.TWO.DOTS.RX1",
                                                          "A-NAME-LONGER-THAN-THE-LIST-HAS-ROOM-FOR.RX1"};

// Free memory by the set-up's bits 2 and 3; the last also reduces larger
// pictures to fit.
constexpr std::array<std::int32_t, 4> kFreeMemory{589824, 200000, 64000, 589824};
constexpr std::size_t kFitChoice = 3;

constexpr std::uint8_t kNoVga = 0x10;
constexpr std::uint8_t kBlockFirstPlot = 0x20;
constexpr std::uint8_t kBlockSecondPlot = 0x40;
constexpr std::uint8_t kOpenAtStart = 0x80;

// The entries of the run's directory that stay from input to input.
constexpr std::array<std::string_view, 4> kFixedEntries{"EMPTY.GIF", "FOLDER.GIF", "SUB", "MANY"};
constexpr int kManyFiles = 85;

// The run's directory (absolute, resolved) and the current directory the
// fuzzer started in, to go back to after each input.
std::string RunDirectory;
int HomeDirectory = -1;
// The free memory the next run starts with, and the picture it opens at
// once (empty for the file list).
std::int32_t NextFreeMemory = kFreeMemory[0];
std::string_view NextStartPicture;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "program_fuzz: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

bool Inside(const char* resolved) {
  std::size_t length = RunDirectory.size();
  return std::strncmp(resolved, RunDirectory.c_str(), length) == 0 &&
         (resolved[length] == '\0' || resolved[length] == '/');
}

void WriteFile(const std::string& name, std::string_view bytes) {
  int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (descriptor < 0) Fail(name.c_str());
  if (!bytes.empty() && ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail(name.c_str());
  }
  ::close(descriptor);
}

void RemoveRunDirectory();

void MakeRunDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/dev/shm") + "/rastron-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  std::array<char, PATH_MAX> resolved{};
  if (realpath(pattern.c_str(), resolved.data()) == nullptr) Fail("realpath");
  RunDirectory = resolved.data();
  WriteFile(RunDirectory + "/EMPTY.GIF", {});
  if (mkdir((RunDirectory + "/FOLDER.GIF").c_str(), 0755) != 0) Fail("mkdir");
  if (mkdir((RunDirectory + "/SUB").c_str(), 0755) != 0) Fail("mkdir");
  if (mkdir((RunDirectory + "/MANY").c_str(), 0755) != 0) Fail("mkdir");
  for (int i = 0; i < kManyFiles; ++i) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "/MANY/F%02d.GIF", i);
    WriteFile(RunDirectory + name.data(), {});
  }
  HomeDirectory = ::open(".", O_RDONLY | O_DIRECTORY);
  if (HomeDirectory < 0) Fail("open .");
  std::atexit(RemoveRunDirectory);
}

bool Fixed(std::string_view name) {
  if (name == "." || name == "..") return true;
  for (std::string_view entry : kFixedEntries) {
    if (name == entry) return true;
  }
  return false;
}

// Removes what the last run left in the run's directory (the picture, plot
// files, directories in their way).
void ClearRunDirectory() {
  DIR* directory = opendir(RunDirectory.c_str());
  if (directory == nullptr) Fail("opendir");
  int at = dirfd(directory);
  while (const dirent* entry = readdir(directory)) {
    if (Fixed(entry->d_name)) continue;
    if (unlinkat(at, entry->d_name, 0) != 0 && unlinkat(at, entry->d_name, AT_REMOVEDIR) != 0) Fail(entry->d_name);
  }
  closedir(directory);
}

void RemoveRunDirectory() {
  if (RunDirectory.empty()) return;
  ClearRunDirectory();
  for (int i = 0; i < kManyFiles; ++i) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "/MANY/F%02d.GIF", i);
    unlink((RunDirectory + name.data()).c_str());
  }
  unlink((RunDirectory + "/EMPTY.GIF").c_str());
  for (const char* sub : {"/FOLDER.GIF", "/SUB", "/MANY", ""}) rmdir((RunDirectory + sub).c_str());
}

// The program with the memory this input asked for.
int Program() {
  rastron::pc::SetFreeMemory(NextFreeMemory);
  if (!NextStartPicture.empty()) rastron::OpenAtStart(NextStartPicture);
  return rastron::RastronMain();
}

// One input taken apart.
struct FuzzInput {
  std::string_view picture;
  std::string_view script;
  std::uint8_t setup = 0;
};

FuzzInput SplitInput(std::string_view bytes) {
  FuzzInput input{bytes, {}, 0};
  if (bytes.size() < 3) return input;
  const auto byte = [&](std::size_t from_end) { return static_cast<std::uint8_t>(bytes[bytes.size() - from_end]); };
  input.setup = byte(1);
  const std::size_t length = std::min<std::size_t>(byte(3) | byte(2) << 8, bytes.size() - 3);
  input.picture = bytes.substr(0, bytes.size() - 3 - length);
  input.script = bytes.substr(input.picture.size(), length);
  return input;
}

// Writes the picture under the name the set-up chose, puts directories in
// the way of plot files if asked, and sets what the program starts with.
void PrepareRun(const FuzzInput& input) {
  const std::size_t name = input.setup & 3;
  WriteFile(RunDirectory + "/" + std::string(kPictureNames[name]), input.picture);
  std::string plot_file = RunDirectory + "/" + std::string(kFirstPlotNames[name]);
  if ((input.setup & kBlockFirstPlot) && mkdir(plot_file.c_str(), 0755) != 0) Fail("mkdir");
  plot_file.back() = '2';
  if ((input.setup & kBlockSecondPlot) && mkdir(plot_file.c_str(), 0755) != 0) Fail("mkdir");
  NextFreeMemory = kFreeMemory[(input.setup >> 2) & 3];
  rastron::FitLargePictures = ((input.setup >> 2) & 3) == kFitChoice;
  NextStartPicture = (input.setup & kOpenAtStart) ? kPictureNames[name] : std::string_view{};
}

// What a run may leave open when its script ends at a key wait or an error
// ends it.
void CloseWhatTheRunLeftOpen() {
  rastron::pc::Close(rastron::GifFile);
  // A plot file left open is dropped; what it wrote is cleared with the rest.
  if (rastron::PlotFile.IsOpen()) ::close(rastron::PlotFile.descriptor);
  rastron::PlotFile = rastron::pc::TextFile{};
}

}  // namespace

// The program's changes of directory, kept within the run's directory.
extern "C" int __real_chdir(const char* path);
extern "C" int __wrap_chdir(const char* path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path, resolved.data()) == nullptr) return -1;
  if (!Inside(resolved.data())) {
    errno = ENOENT;
    return -1;
  }
  return __real_chdir(path);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (RunDirectory.empty()) MakeRunDirectory();
  const FuzzInput input = SplitInput({reinterpret_cast<const char*>(data), size});
  PrepareRun(input);
  if (__real_chdir(RunDirectory.c_str()) != 0) Fail("chdir");
  SilentFrontend frontend;
  frontend.Script(input.script);
  frontend.SetHasVga((input.setup & kNoVga) == 0);
  rastron::pc::RunOpenedProgram(frontend, Program);
  CloseWhatTheRunLeftOpen();
  if (fchdir(HomeDirectory) != 0) Fail("fchdir");
  ClearRunDirectory();
  return 0;
}
