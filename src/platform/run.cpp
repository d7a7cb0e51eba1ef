// Starting the program on a front-end and ending it, whichever way it ends.
#include <cstdio>
#include <exception>

#include "platform/machine.h"
#include "platform/render.h"

namespace rastron::pc {

int RunProgram(Frontend& frontend, int (*program)()) {
  std::string why;
  if (!frontend.Open(why)) {
    std::fprintf(stderr, "rastron: %s\n", why.c_str());
    return 1;
  }
  return RunOpenedProgram(frontend, program);
}

int RunOpenedProgram(Frontend& frontend, int (*program)()) {
  static bool font_loaded = LoadConsoleFont();
  (void)font_loaded;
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
  frontend.Speaker(0);
  frontend.Close(CurrentDisplay(), end.final_words);
  AttachFrontend(nullptr);
  return end.code;
}

}  // namespace rastron::pc
