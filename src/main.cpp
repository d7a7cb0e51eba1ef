// The program's entry: reads the command line, picks a front-end and runs
// RASTRON on it.
#include <malloc.h>

#include <cstdio>
#include <span>

#include "platform/cp437.h"
#include "platform/frontends/frontends.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "shell/plot_command.h"

int main(int argc, char** argv) {
  // The helper threads (the speaker's, and those of the sound library) share
  // the main thread's heap: an arena of their own would hold about 200 kB
  // each for the few blocks they ask for.
  mallopt(M_ARENA_MAX, 1);
  // Before a directory named on the command line becomes current.
  rastron::pc::HoldStartDirectory();
  rastron::Invocation run;
  if (auto status = rastron::StartFromCommandLine(std::span<char* const>(argv + 1, argv + argc), run)) return *status;
  if (run.plot) return rastron::RunPlotCommand(run.plot_request);
  std::string why;
  auto frontend = rastron::pc::ChooseFrontend(why);
  if (frontend == nullptr) {
    std::fprintf(stderr, "rastron: %s\n", rastron::pc::WithoutControls(why).c_str());
    return 1;
  }
  return rastron::pc::RunOpenedProgram(*frontend, rastron::RastronMain);
}
