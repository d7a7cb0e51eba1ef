// The program's entry: picks a front-end and runs RASTRON on it.
#include <cstdio>

#include "platform/frontends/frontends.h"
#include "platform/machine.h"
#include "shell/main_loop.h"

int main() {
  std::string why;
  auto frontend = rastron::pc::ChooseFrontend(why);
  if (frontend == nullptr) {
    std::fprintf(stderr, "rastron: %s\n", why.c_str());
    return 1;
  }
  return rastron::pc::RunOpenedProgram(*frontend, rastron::RastronMain);
}
