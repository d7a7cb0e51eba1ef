// Starting the program on a front-end and ending it, whichever way it ends.
#include <cstdio>
#include <exception>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace rastron::pc {
namespace {

// Status of a run whose end could not be written out.
constexpr int kCloseFailureStatus = 1;

}  // namespace

int RunProgram(Frontend& frontend, int (*program)()) {
  std::string why;
  if (!frontend.Open(why)) {
    std::fprintf(stderr, "rastron: %s\n", WithoutControls(why).c_str());
    return 1;
  }
  return RunOpenedProgram(frontend, program);
}

int RunOpenedProgram(Frontend& frontend, int (*program)()) {
  ResetMachine();
  AttachFrontend(&frontend);
  ProgramExit end;
  try {
    end.code = program();
  } catch (const ProgramExit& exit) {
    end = exit;
  } catch (const std::exception& e) {
    end = ProgramExit{255, std::string("rastron: ") + e.what() + "\n"};
  }
  // A file the program was writing when it ended is not left half-written.
  DropUnfinishedFile();
  frontend.Speaker(0);
  frontend.Close(CurrentDisplay(), end.final_words);
  AttachFrontend(nullptr);
  if (std::string_view failure = frontend.CloseFailure(); !failure.empty()) {
    std::fprintf(stderr, "rastron: %.*s\n", static_cast<int>(failure.size()), failure.data());
    if (end.code == 0) end.code = kCloseFailureStatus;
  }
  return end.code;
}

}  // namespace rastron::pc
