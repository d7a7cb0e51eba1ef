// The options and settings of a run, and the checks made before any screen.
#include "shell/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "gif/animation.h"
#include "gif/fit_reduction.h"
#include "platform/cp437.h"
#include "platform/frontends/frontends.h"
#include "platform/machine.h"
#include "platform/serial.h"
#include "plot/plot.h"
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
// A value name in brackets ("[=json]") is a value that may be given after
// "=" and is never taken from the next argument.
struct Option {
  std::string_view name;
  std::string_view value_name;
  std::string_view meaning;
  OptionResult (*apply)(Invocation& run, std::string_view value, std::string& why);
  // The one-letter name it also has ("-h"), empty for none.
  std::string_view short_name = {};
  bool ValueOptional() const { return value_name.starts_with('['); }
};

OptionResult ShowHelp(Invocation&, std::string_view, std::string&) {
  std::fputs(UsageText().c_str(), stdout);
  return OptionResult::Done;
}

// The version is shown once every argument is read: with any other, the run
// is refused instead.
OptionResult AskVersion(Invocation& run, std::string_view, std::string&) {
  run.version = true;
  return OptionResult::Go;
}

// Whether the setting called name takes value; accepts gets what it takes.
bool SettingAccepts(std::string_view name, std::string_view value, std::string& accepts);

// An option that stands for a setting: its value is checked as the
// setting's is, and the run takes it as that setting, in place of the one
// the environment may hold (which is then not checked).
OptionResult GiveSetting(std::string_view option, std::string_view setting, std::string_view value, std::string& why) {
  std::string accepts;
  if (SettingAccepts(setting, value, accepts)) {
    setenv(std::string(setting).c_str(), std::string(value).c_str(), 1);
    return OptionResult::Go;
  }
  why = std::string(option) + " takes " + accepts + ", not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskFrontend(Invocation&, std::string_view value, std::string& why) {
  return GiveSetting("--frontend", "RASTRON_FRONTEND", value, why);
}

OptionResult AskGraphics(Invocation&, std::string_view value, std::string& why) {
  return GiveSetting("--graphics", "RASTRON_GRAPHICS", value, why);
}

OptionResult AskFit(Invocation& run, std::string_view, std::string&) {
  run.fit = true;
  return OptionResult::Go;
}

OptionResult AskAnimate(Invocation& run, std::string_view, std::string&) {
  run.animate = true;
  return OptionResult::Go;
}

// The largest frame number --frame takes.
constexpr int kLastFrameNumber = 999999;

OptionResult AskFrame(Invocation& run, std::string_view value, std::string& why) {
  int number = 0;
  bool digits = !value.empty() && value.size() <= 6;
  for (char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) number = number * 10 + (c - '0');
  }
  if (digits && number <= kLastFrameNumber) {
    run.frame = number;
    return OptionResult::Go;
  }
  why = "--frame takes the number of a frame, 0 for the first, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskPlot(Invocation& run, std::string_view file, std::string&) {
  run.plot = true;
  run.plot_request.picture = file;
  return OptionResult::Go;
}

// Notes an option that has a meaning only with --plot.
void NotePlotOption(Invocation& run, std::string_view name) {
  if (run.plot_options.empty()) run.plot_options = name;
}

// A whole number from lowest to highest, written in decimal digits alone.
bool ReadNumber(std::string_view text, int lowest, int highest, int& number) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < lowest || value > highest) return false;
  number = value;
  return true;
}

OptionResult AskPens(Invocation& run, std::string_view value, std::string& why) {
  NotePlotOption(run, "--pens");
  if (ReadNumber(value, 1, 8, run.plot_request.pens)) return OptionResult::Go;
  why = "--pens takes the number of pens the plotter holds, 1 to 8, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskMode(Invocation& run, std::string_view value, std::string& why) {
  NotePlotOption(run, "--mode");
  if (ReadNumber(value, 0, 3, run.plot_request.mode)) return OptionResult::Go;
  why = "--mode takes a plot mode, 0 to 3, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

// Whether name ends in ".png", in any case, after a name of its own.
bool NamesPng(std::string_view name) {
  constexpr std::string_view kExtension = ".png";
  if (name.size() <= kExtension.size() || name[name.size() - kExtension.size() - 1] == '/') return false;
  std::string_view end = name.substr(name.size() - kExtension.size());
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(end.begin(), end.end(), kExtension.begin(), [&](char a, char b) { return lower(a) == b; });
}

// The preview goes into a file whose name says it is a PNG file, or to
// standard output ("-") where that is not a terminal.
OptionResult AskPreview(Invocation& run, std::string_view file, std::string& why) {
  NotePlotOption(run, "--preview");
  if (file == kStandardOutputName) {
    if (isatty(STDOUT_FILENO)) {
      why = "--preview - writes the PNG to standard output, which is a terminal here: redirect it to a file or a pipe";
      return OptionResult::Refused;
    }
  } else if (!NamesPng(file)) {
    why = file.empty() ? std::string("--preview needs the name of a PNG file")
                       : "--preview writes a PNG file, whose name ends in .png, not '" + std::string(file) + "'";
    return OptionResult::Refused;
  }
  run.plot_request.preview = file;
  return OptionResult::Go;
}

OptionResult AskSvg(Invocation& run, std::string_view, std::string&) {
  NotePlotOption(run, "--svg");
  run.plot_request.svg = true;
  return OptionResult::Go;
}

OptionResult AskOrder(Invocation& run, std::string_view value, std::string& why) {
  NotePlotOption(run, "--order");
  run.plot_request.order = StrokeOrderNamed(value);
  if (run.plot_request.order) return OptionResult::Go;
  why = "--order takes rows, serpentine or nearest, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskCrop(Invocation& run, std::string_view, std::string&) {
  NotePlotOption(run, "--crop");
  run.plot_request.crop = true;
  return OptionResult::Go;
}

OptionResult AskSkipEmptyPens(Invocation& run, std::string_view, std::string&) {
  NotePlotOption(run, "--skip-empty-pens");
  run.plot_request.skip_empty_pens = true;
  return OptionResult::Go;
}

OptionResult AskOutput(Invocation& run, std::string_view directory, std::string& why) {
  NotePlotOption(run, "--output");
  if (directory.empty()) {
    why = "--output needs the name of a directory";
    return OptionResult::Refused;
  }
  run.plot_request.output = directory;
  return OptionResult::Go;
}

OptionResult AskReport(Invocation& run, std::string_view form, std::string& why) {
  NotePlotOption(run, "--report");
  if (form.empty() || form == "json") {
    run.plot_request.report = form.empty() ? PlotRequest::Report::Columns : PlotRequest::Report::Json;
    return OptionResult::Go;
  }
  why = "--report takes =json or nothing, not '" + std::string(form) + "'";
  return OptionResult::Refused;
}

OptionResult AskSpeed(Invocation& run, std::string_view value, std::string& why) {
  NotePlotOption(run, "--speed");
  int speed = 0;
  if (ReadNumber(value, 1, 999, speed)) {
    run.plot_request.speed = speed;
    return OptionResult::Go;
  }
  why = "--speed takes the pen speed in millimetres a second, 1 to 999, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

// Notes an option that has a meaning only with --send.
void NoteSendOption(Invocation& run, std::string_view name) {
  NotePlotOption(run, name);
  if (run.send_options.empty()) run.send_options = name;
}

OptionResult AskSend(Invocation& run, std::string_view device, std::string& why) {
  NotePlotOption(run, "--send");
  if (device.empty()) {
    why = "--send needs the name of the plotter's device";
    return OptionResult::Refused;
  }
  run.plot_request.send.device = device;
  return OptionResult::Go;
}

OptionResult AskBaud(Invocation& run, std::string_view value, std::string& why) {
  NoteSendOption(run, "--baud");
  for (int baud : pc::kBaudRates) {
    if (value == std::to_string(baud)) {
      run.plot_request.send.baud = baud;
      return OptionResult::Go;
    }
  }
  why = "--baud takes a speed of the line, as 9600 or 19200, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskFlow(Invocation& run, std::string_view value, std::string& why) {
  NoteSendOption(run, "--flow");
  for (std::size_t i = 0; i < pc::kFlowControlNames.size(); ++i) {
    if (value != pc::kFlowControlNames[i]) continue;
    run.plot_request.send.flow = static_cast<pc::FlowControl>(i);
    return OptionResult::Go;
  }
  why = "--flow takes " + pc::ChoicesText(pc::kFlowControlNames) + ", not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

OptionResult AskResume(Invocation& run, std::string_view value, std::string& why) {
  NoteSendOption(run, "--resume");
  if (ReadNumber(value, 1, kPenTotal, run.plot_request.send.resume)) return OptionResult::Go;
  why = "--resume takes the number of the load to begin with, 1 to 7, not '" + std::string(value) + "'";
  return OptionResult::Refused;
}

// The options, in the order --help lists them.
constexpr std::array<Option, 22> kOptions{{
    {"--fit", "", "reduce pictures larger than 320x200 to fit the 256-colour screen", AskFit},
    {"--animate", "", "play pictures that have more than one frame", AskAnimate},
    {"--frame", "N", "show frame N (0 is the first) as the picture, also for --plot", AskFrame},
    {"--frontend", "NAME", "where the screen is shown, as RASTRON_FRONTEND (below) and over it", AskFrontend},
    {"--graphics", "WAY", "how a terminal draws pictures, as RASTRON_GRAPHICS (below) and over it", AskGraphics},
    {"--plot", "FILE", "write the plot files of FILE without the screen; print the pen order", AskPlot},
    {"--pens", "N", "with --plot: the pens the plotter holds, 1 to 8 (6)", AskPens},
    {"--mode", "M", "with --plot: 0 single stroke, 1 double stroke, 2 half page, 3 quarter page (0)", AskMode},
    {"--preview", "PNG", "with --plot: draw the plot's strokes into the picture file PNG (- for standard output)",
     AskPreview},
    {"--svg", "", "with --plot: write the plot as NAME.svg beside the plot files", AskSvg},
    {"--order", "ORDER", "with --plot: draw rows, serpentine or nearest stroke next (rows)", AskOrder},
    {"--crop", "", "with --plot: plot only the picture's own area, not the whole screen", AskCrop},
    {"--skip-empty-pens", "", "with --plot: a pen no pixel is drawn with takes no slot", AskSkipEmptyPens},
    {"--output", "DIR", "with --plot: write the plot files, preview and SVG into DIR", AskOutput, "-o"},
    {"--report", "[=json]", "with --plot: print strokes, travel and time per file and pen", AskReport},
    {"--speed", "MM/S", "with --report: the pen speed the times are estimated at (380)", AskSpeed},
    {"--send", "DEVICE", "with --plot: send the plot files to the plotter on DEVICE, load by load", AskSend},
    {"--baud", "N", "with --send: the speed of the line (9600)", AskBaud},
    {"--flow", "FLOW", "with --send: xonxoff, rtscts, query (ESC . B) or none (xonxoff)", AskFlow},
    {"--resume", "LOAD", "with --send: begin with load LOAD, after the first file's set-up", AskResume},
    {"--help", "", "show this help and end", ShowHelp, "-h"},
    {"--version", "", "show the version and end", AskVersion},
}};

// ---------------------------------------------------------------- settings

// A setting of the environment (see command_line.h).
struct Setting {
  std::string_view name;
  std::string_view meaning;
  // What it takes, in words, where it is not one of its choices.
  std::string_view accepts;
  std::span<const std::string_view> choices;
  bool (*valid)(std::string_view value);
};

// What a setting takes, in words: its choices listed, or the words of its
// entry.
std::string AcceptedText(const Setting& setting) {
  return setting.choices.empty() ? std::string(setting.accepts) : pc::ChoicesText(setting.choices);
}

bool ValidDirectory(std::string_view value) {
  std::error_code error;
  return fs::is_directory(fs::path(value), error);
}

bool ValidFreeMemory(std::string_view value) {
  std::int32_t bytes = 0;
  return pc::ParseFreeMemory(value, bytes);
}

// The words RASTRON_FIT and RASTRON_ANIMATE take.
constexpr std::array<std::string_view, 2> kFitChoices{"0", "1"};

// The settings, in the order --help lists them.
constexpr std::array<Setting, 9> kSettings{{
    {"RASTRON_FIT", "1 reduces pictures as --fit does", {}, kFitChoices, nullptr},
    {"RASTRON_ANIMATE", "1 plays pictures as --animate does", {}, kFitChoices, nullptr},
    {"RASTRON_FRONTEND", "where the screen is shown", {}, pc::kFrontendNames, nullptr},
    {"RASTRON_GRAPHICS", "how a terminal draws pictures", {}, pc::kGraphicsNames, nullptr},
    {"RASTRON_FREE_MEMORY", "free memory of the PC", "a number of bytes, 0 to 2147483647", {}, ValidFreeMemory},
    {"RASTRON_SNAPSHOT", "headless snapshots", "a directory that can be written", {}, pc::CanSnapshotInto},
    {"RASTRON_SOUND", "the speaker", {}, pc::kSoundNames, nullptr},
    {"RASTRON_MODULE_DIR", "where the front-end modules are", "a directory", {}, ValidDirectory},
    {"RASTRON_PLOT_ORDER", "the order of a plot's strokes", {}, kStrokeOrderNames, nullptr},
}};

bool Accepted(const Setting& setting, std::string_view value) {
  if (setting.valid != nullptr) return setting.valid(value);
  for (std::string_view choice : setting.choices) {
    if (choice == value) return true;
  }
  return false;
}

bool SettingAccepts(std::string_view name, std::string_view value, std::string& accepts) {
  for (const Setting& setting : kSettings) {
    if (setting.name != name) continue;
    accepts = AcceptedText(setting);
    return Accepted(setting, value);
  }
  return false;
}

// Refuses the run: "rastron: " and the message as one line on standard error
// (names and values in it come from outside: their control characters are
// not passed on); gives the status a refused run ends with.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "rastron: %s\n", pc::WithoutControls(message).c_str());
  return kUsageStatus;
}

std::optional<int> CheckSettings() {
  for (const Setting& setting : kSettings) {
    const char* value = std::getenv(std::string(setting.name).c_str());
    if (value == nullptr || *value == '\0' || Accepted(setting, value)) continue;
    return Refuse(std::string(setting.name) + "=" + value + " is not valid: it takes " + AcceptedText(setting));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- arguments

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) return &option;
  }
  return nullptr;
}

// Ends a run that has printed what it was asked for (what, for the
// message): status 0, or 1 when standard output could not take it.
int FinishOutput(const char* what) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  std::fprintf(stderr, "rastron: cannot write %s to standard output: %s\n", what, std::strerror(errno));
  return kOutputFailureStatus;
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
  } else if (!option->value_name.empty() && !option->ValueOptional()) {
    if (at + 1 >= arguments.size()) {
      return Refuse("option '" + std::string(name) + "' needs a value: " + std::string(option->value_name));
    }
    value = arguments[++at];
  }
  std::string why;
  switch (option->apply(run, value, why)) {
    case OptionResult::Go: return std::nullopt;
    case OptionResult::Done: return FinishOutput("the help");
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

// --version takes no other argument: it shows the version, or the run is
// refused for the first other argument.
std::optional<int> ShowVersionAlone(std::span<char* const> arguments, const Invocation& run) {
  if (!run.version) return std::nullopt;
  for (std::string_view argument : arguments) {
    if (argument == "--version") continue;
    return Refuse("--version takes no other argument, not also '" + std::string(argument) + "'");
  }
  std::fputs("rastron " RASTRON_VERSION "\n", stdout);
  return FinishOutput("the version");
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

// A plot without the screen takes the picture and its own options only.
std::optional<int> PreparePlot(const Invocation& run) {
  if (!run.plot) {
    if (!run.plot_options.empty()) return Refuse(run.plot_options + " goes with --plot FILE (see rastron --help)");
    return std::nullopt;
  }
  if (!run.path.empty()) return Refuse("--plot takes its picture alone, not also '" + run.path + "'");
  if (!run.send_options.empty() && run.plot_request.send.device.empty())
    return Refuse(run.send_options + " goes with --send DEVICE (see rastron --help)");
  const std::string& picture = run.plot_request.picture;
  std::error_code error;
  fs::file_status status = fs::status(picture, error);
  if (error || !fs::exists(status)) return Refuse(picture + ": no such file");
  if (!fs::is_regular_file(status) || !std::ifstream(picture, std::ios::binary)) {
    return Refuse(picture + ": cannot be read");
  }
  return std::nullopt;
}

// Pictures are reduced when --fit or RASTRON_FIT=1 asks for it.
void ApplyFit(Invocation& run) {
  const char* fit = std::getenv("RASTRON_FIT");
  if (fit != nullptr && std::string_view(fit) == "1") run.fit = true;
  FitLargePictures = run.fit;
}

// Pictures play when --animate or RASTRON_ANIMATE=1 asks for it; --frame
// names the frame that is the picture.
void ApplyFrames(Invocation& run) {
  const char* animate = std::getenv("RASTRON_ANIMATE");
  if (animate != nullptr && std::string_view(animate) == "1") run.animate = true;
  AnimateFrames = run.animate;
  WantedFrame = run.frame;
}

std::optional<int> PrepareStart(const Invocation& run) {
  if (run.plot || run.path.empty()) return std::nullopt;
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
      "       rastron --plot FILE [--pens N] [--mode M] [--fit] [--frame N] [OPTION]...\n"
      "View the GIF pictures of DIR (by default the current directory) from its\n"
      "file list, or open FILE at once, with its directory's list behind it.\n"
      "With --plot, write the plot files of FILE beside it as the D key does, with\n"
      "no screen, and print the pen order.\n"
      "\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string left = "  ";
    if (!option.short_name.empty()) left += std::string(option.short_name) + ", ";
    left += std::string(option.name);
    if (!option.value_name.empty()) left += (option.ValueOptional() ? "" : " ") + std::string(option.value_name);
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    text += left + std::string(option.meaning) + "\n";
  }
  text += "\nSettings (environment variables):\n";
  for (const Setting& setting : kSettings) {
    std::string left = "  " + std::string(setting.name);
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    text += left + std::string(setting.meaning) + ": " + AcceptedText(setting) + "\n";
  }
  text += "\nSee rastron(1) for the keys.\n";
  return text;
}

std::optional<int> StartFromCommandLine(std::span<char* const> arguments, Invocation& run) {
  if (auto status = ReadArguments(arguments, run)) return status;
  if (auto status = ShowVersionAlone(arguments, run)) return status;
  if (auto status = CheckSettings()) return status;
  if (auto status = PreparePlot(run)) return status;
  ApplyFit(run);
  ApplyFrames(run);
  return PrepareStart(run);
}

}  // namespace rastron
