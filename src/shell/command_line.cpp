// The options and settings of a run, and the checks made before any screen.
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/frontends/frontends.h"
#include "platform/machine.h"
#include "shell/main_loop.h"

#ifndef RASTRON_VERSION
#define RASTRON_VERSION "unknown"
#endif

namespace rastron {
namespace {

namespace fs = std::filesystem;

// Status of a run ended by a bad argument or setting.
constexpr int kUsageStatus = 2;
// Status of a run whose output could not be written.
constexpr int kOutputFailureStatus = 1;
// Where the meanings begin in the lines of --help.
constexpr std::size_t kHelpColumn = 23;

// ---------------------------------------------------------------- options

// An option of the command line (see command_line.h).
struct Option {
  std::string_view name;
  std::string_view value_name;
  std::string_view meaning;
  OptionResult (*apply)(Invocation& run, std::string_view value, std::string& why);
};

OptionResult ShowHelp(Invocation&, std::string_view, std::string&) {
  std::fputs(UsageText().c_str(), stdout);
  return OptionResult::Done;
}

OptionResult ShowVersion(Invocation&, std::string_view, std::string&) {
  std::fputs("rastron " RASTRON_VERSION "\n", stdout);
  return OptionResult::Done;
}

// The options, in the order --help lists them.
constexpr std::array<Option, 2> kOptions{{
    {"--help", "", "show this help and end", ShowHelp},
    {"--version", "", "show the version and end", ShowVersion},
}};

// ---------------------------------------------------------------- settings

// A setting of the environment (see command_line.h).
struct Setting {
  std::string_view name;
  std::string_view meaning;
  std::string_view accepts;
  std::span<const std::string_view> choices;
  bool (*valid)(std::string_view value);
};

bool ValidFreeMemory(std::string_view value) {
  std::int32_t bytes = 0;
  return pc::ParseFreeMemory(value, bytes);
}

// The settings, in the order --help lists them.
constexpr std::array<Setting, 4> kSettings{{
    {"RASTRON_FRONTEND", "where the screen is shown", "window, terminal or headless", pc::kFrontendNames, nullptr},
    {"RASTRON_GRAPHICS", "how a terminal draws pictures", "kitty, sixel, iterm2 or symbols", pc::kGraphicsNames,
     nullptr},
    {"RASTRON_FREE_MEMORY", "free memory of the PC", "a number of bytes, 0 to 2147483647", {}, ValidFreeMemory},
    {"RASTRON_SNAPSHOT", "headless snapshots", "a directory that can be written", {}, pc::CanSnapshotInto},
}};

bool Accepted(const Setting& setting, std::string_view value) {
  if (setting.valid != nullptr) return setting.valid(value);
  for (std::string_view choice : setting.choices) {
    if (choice == value) return true;
  }
  return false;
}

// Writes "rastron: " and the message as one line on standard error, with
// control characters of names and values shown as "?"; gives the status a
// refused run ends with.
int Refuse(std::string message) {
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::fprintf(stderr, "rastron: %s\n", message.c_str());
  return kUsageStatus;
}

std::optional<int> CheckSettings() {
  for (const Setting& setting : kSettings) {
    const char* value = std::getenv(std::string(setting.name).c_str());
    if (value == nullptr || *value == '\0' || Accepted(setting, value)) continue;
    return Refuse(std::string(setting.name) + "=" + value + " is not valid: it takes " + std::string(setting.accepts));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- arguments

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Applies the option at arguments[at], taking its value from the next
// argument where it has one; at then points at the last argument used.
std::optional<int> ApplyOption(std::span<char* const> arguments, std::size_t& at, Invocation& run) {
  std::string_view text = arguments[at];
  std::string_view name = text.substr(0, text.find('='));
  const Option* option = FindOption(name);
  if (option == nullptr) return Refuse("unknown option '" + std::string(name) + "' (see rastron --help)");
  std::string_view value;
  if (name.size() < text.size()) {
    if (option->value_name.empty()) return Refuse("option '" + std::string(name) + "' takes no value");
    value = text.substr(name.size() + 1);
  } else if (!option->value_name.empty()) {
    if (at + 1 >= arguments.size()) {
      return Refuse("option '" + std::string(name) + "' needs a value: " + std::string(option->value_name));
    }
    value = arguments[++at];
  }
  std::string why;
  switch (option->apply(run, value, why)) {
    case OptionResult::Go: return std::nullopt;
    case OptionResult::Done:
      if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
      std::fprintf(stderr, "rastron: standard output: %s\n", std::strerror(errno));
      return kOutputFailureStatus;
    case OptionResult::Refused: return Refuse(why);
  }
  return std::nullopt;
}

std::optional<int> ReadArguments(std::span<char* const> arguments, Invocation& run) {
  bool options_ended = false;
  bool have_path = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    std::string_view text = arguments[at];
    if (!options_ended && text == "--") {
      options_ended = true;
    } else if (!options_ended && text.size() > 1 && text[0] == '-') {
      if (auto status = ApplyOption(arguments, at, run)) return status;
    } else if (have_path) {
      return Refuse("one directory or file at most, not also '" + std::string(text) + "' (see rastron --help)");
    } else {
      run.path = text;
      have_path = true;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the start

std::string Reason(const std::error_code& error) { return error.message(); }

// Makes directory current; refused when it cannot be listed.
std::optional<int> StartInDirectory(const fs::path& directory) {
  std::error_code error;
  fs::directory_iterator listing(directory, error);
  if (!error) fs::current_path(directory, error);
  if (error) return Refuse(directory.string() + ": " + Reason(error));
  return std::nullopt;
}

// Makes the file's directory current and has the main loop open it first.
std::optional<int> StartWithFile(const fs::path& file) {
  if (!std::ifstream(file, std::ios::binary)) return Refuse(file.string() + ": cannot be read");
  fs::path directory = file.parent_path();
  if (!directory.empty()) {
    std::error_code error;
    fs::current_path(directory, error);
    if (error) return Refuse(directory.string() + ": " + Reason(error));
  }
  OpenAtStart(file.filename().string());
  return std::nullopt;
}

std::optional<int> PrepareStart(const Invocation& run) {
  if (run.path.empty()) return std::nullopt;
  fs::path path(run.path);
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return Refuse(run.path + ": no such file or directory");
  if (error) return Refuse(run.path + ": " + Reason(error));
  if (fs::is_directory(status)) return StartInDirectory(path);
  if (!fs::is_regular_file(status)) return Refuse(run.path + ": neither a file nor a directory");
  return StartWithFile(path);
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: rastron [OPTION] [DIR | FILE]\n"
      "View the GIF pictures of DIR (by default the current directory) from its\n"
      "file list, or open FILE at once, with its directory's list behind it.\n"
      "\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string left = "  " + std::string(option.name);
    if (!option.value_name.empty()) left += " " + std::string(option.value_name);
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    text += left + std::string(option.meaning) + "\n";
  }
  text += "\nSettings (environment variables):\n";
  for (const Setting& setting : kSettings) {
    std::string left = "  " + std::string(setting.name);
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    text += left + std::string(setting.meaning) + ": " + std::string(setting.accepts) + "\n";
  }
  text += "\nSee rastron(1) for the keys.\n";
  return text;
}

std::optional<int> StartFromCommandLine(std::span<char* const> arguments, Invocation& run) {
  if (auto status = ReadArguments(arguments, run)) return status;
  if (auto status = CheckSettings()) return status;
  return PrepareStart(run);
}

}  // namespace rastron
