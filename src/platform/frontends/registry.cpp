// The ordered table of front-ends and the environment override.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/frontends/frontends.h"
#include "platform/frontends/headless/headless.h"
#include "platform/frontends/terminal_device.h"

namespace rastron::pc {
namespace {

bool DesktopDisplayAvailable() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// A terminal on standard input or output, or the process's own, even while
// the standard streams are redirected.
bool TerminalAvailable() { return FindTerminal().input >= 0; }

// The scripted front-end serves where no one can see a screen; where there
// is a display or a terminal, a front-end for it that cannot open says why
// instead.
bool NeitherDisplayNorTerminal() { return !DesktopDisplayAvailable() && !TerminalAvailable(); }

// A front-end of the table: its name, how to make it, whether it suits this
// session when none is asked for, and what is said on standard error when
// it is chosen so (empty for nothing).
struct FrontendEntry {
  std::string_view name;
  std::unique_ptr<Frontend> (*make)(std::string& why);
  bool (*suitable)();
  std::string_view note;
};

constexpr std::array<FrontendEntry, 3> kFrontends{{
    {kFrontendNames[0], MakeWindowFrontend, DesktopDisplayAvailable, {}},
    {kFrontendNames[1], MakeTerminalFrontend, TerminalAvailable, {}},
    {kFrontendNames[2], MakeHeadlessFrontend, NeitherDisplayNorTerminal,
     "no display and no terminal: running headless, keys from standard input, the last screen on standard output"},
}};

}  // namespace

bool CanSnapshotInto(std::string_view directory) {
  std::string path(directory);
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string ChoicesText(std::span<const std::string_view> choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
    text += choices[i];
  }
  return text;
}

std::unique_ptr<Frontend> MakeHeadlessFrontend(std::string& /*why*/) {
  auto frontend = std::make_unique<HeadlessFrontend>();
  frontend->ScriptFrom(stdin);
  frontend->PrintScreenAtEnd(true);
  if (const char* directory = std::getenv("RASTRON_SNAPSHOT"); directory != nullptr && *directory != '\0') {
    frontend->SnapshotInto(directory);
  }
  return frontend;
}

std::unique_ptr<Frontend> ChooseFrontend(std::string& why) {
  const char* wanted = std::getenv("RASTRON_FRONTEND");
  if (wanted != nullptr && *wanted != '\0') {
    for (const FrontendEntry& entry : kFrontends) {
      if (entry.name != wanted) continue;
      auto frontend = entry.make(why);
      if (frontend != nullptr && !frontend->Open(why)) {
        frontend.reset();
      }
      return frontend;
    }
    why = std::string("RASTRON_FRONTEND=") + wanted + " names no front-end (" + ChoicesText(kFrontendNames) + ")";
    return nullptr;
  }
  why = "no front-end suits this session";
  for (const FrontendEntry& entry : kFrontends) {
    if (!entry.suitable()) continue;
    std::string failure;
    auto frontend = entry.make(failure);
    if (frontend != nullptr && frontend->Open(failure)) {
      if (!entry.note.empty())
        std::fprintf(stderr, "rastron: %.*s\n", static_cast<int>(entry.note.size()), entry.note.data());
      return frontend;
    }
    if (!failure.empty()) why = failure;
  }
  return nullptr;
}

}  // namespace rastron::pc
