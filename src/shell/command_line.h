// The command line and the settings: what a run was asked for, checked before
// any screen is taken.
//
// An option is one entry of kOptions in command_line.cpp: its name ("--fit"),
// the name of its value for an option that takes one ("FILE", given as
// "--plot FILE" or "--plot=FILE"; empty for none), the line --help shows,
// the function that applies it to the Invocation, and a one-letter name
// ("-h") where it has one as well. That function gives
// OptionResult::Go to go on reading, Done to end at once with status 0 (it
// has printed what was asked, as --help does), or Refused with the reason in
// why (one line, without the program's name), which ends with status 2. Add
// a field to Invocation for what the option asks for.
//
// A setting is one entry of kSettings: the variable's name, and either the
// list of words it accepts (choices, as for RASTRON_FRONTEND; --help and the
// error list them) or what it accepts in words with a function that tells a
// valid value.
// A setting that is unset or empty is not checked; the part of the program
// that uses it reads it from the environment as before.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/plot_command.h"

namespace rastron {

// What the command line asked for.
struct Invocation {
  // The directory or file named, empty for none.
  std::string path;
  // Pictures larger than 320 by 200 are reduced to fit the screen (--fit or
  // RASTRON_FIT=1).
  bool fit = false;
  // Pictures with frames play (--animate or RASTRON_ANIMATE=1).
  bool animate = false;
  // The frame that is the picture (--frame N), -1 for none asked.
  int frame = -1;
  // A plot without the screen (--plot FILE and the options that go with it).
  bool plot = false;
  PlotRequest plot_request;
  // The options given that belong to --plot, for the error when it is missing.
  std::string plot_options;
  // The options given that belong to --send, for the error when it is missing.
  std::string send_options;
  // --version: the version is shown, where no other argument is given.
  bool version = false;
};

// What applying an option leads to.
enum class OptionResult { Go, Done, Refused };

// Reads the arguments after the program's name, checks the settings and the
// path, and makes the start ready: the named directory (or the file's) is
// made current and a named file is handed to the main loop to open at once.
// Gives the status to end with at once (after --help, --version or an error,
// which has been written to standard error), or nothing to go on with the run.
std::optional<int> StartFromCommandLine(std::span<char* const> arguments, Invocation& run);

// The usage that --help prints.
std::string UsageText();

}  // namespace rastron
