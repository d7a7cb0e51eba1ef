// A small program run on the terminal front-end by the terminal tests: it
// shows the character set and the colours, echoes key codes, shows a
// picture, or ends with a run-time error, as its argument says.
#include <cstring>

#include "platform/frontends/module_frontend.h"
#include "platform/frontends/terminal_module.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace {

using namespace rastron::pc;

constexpr std::uint8_t kQuit = 'q';

// Rows 1 to 16: the 256 codes, 16 to a row, white on blue. Rows 17 to 24:
// one cell of each of the 16 text colours on each of the 8 backgrounds.
void ShowCharactersAndColours() {
  SetTextBackground(1);
  SetTextColor(15);
  ClearScreen();
  for (int code = 0; code < 256; ++code) {
    GotoXY(1 + code % 16, 1 + code / 16);
    WriteChar(static_cast<std::uint8_t>(code));
  }
  for (int background = 0; background < 8; ++background) {
    for (int colour = 0; colour < 16; ++colour) {
      GotoXY(1 + colour, 17 + background);
      SetTextBackground(background);
      SetTextColor(colour);
      WriteChar('X');
    }
  }
  SetTextBackground(0);
  SetTextColor(7);
}

// Row 25 lists the codes of the keys read, until q.
int EchoKeys() {
  ShowCharactersAndColours();
  GotoXY(20, 1);
  WriteText("keys:");
  GotoXY(1, 25);
  BiosSetCursorShape(0x0708);
  for (;;) {
    std::uint8_t code = ReadKey();
    if (code == kQuit) break;
    WriteNumber(code);
    WriteChar(' ');
  }
  BiosSetCursorShape(0x2708);
  return 0;
}

// A picture in the 256-colour mode: 16 bands of the default colours.
int ShowPicture() {
  BiosSetVideoMode(kMcgaVideoMode);
  auto memory = VideoMemory();
  for (int y = 0; y < kMcgaHeight; ++y) {
    for (int x = 0; x < kMcgaWidth; ++x)
      memory[static_cast<std::size_t>(y * kMcgaWidth + x)] = static_cast<std::uint8_t>(x / 20);
  }
  ReadKey();
  BiosSetVideoMode(kTextVideoMode);
  WriteText("after the picture");
  return 0;
}

int EndWithError() {
  WriteText("File open error...");
  RunTimeError(100);
  return 0;
}

int (*Body)() = EchoKeys;

int RunBody() { return Body(); }

}  // namespace

int main(int argc, char** argv) {
  std::string_view what = argc > 1 ? argv[1] : "keys";
  if (what == "picture") Body = ShowPicture;
  if (what == "error") Body = EndWithError;
  std::string why;
  auto frontend = MakeModuleFrontend(TerminalModuleTable());
  if (!frontend->Open(why)) {
    std::fprintf(stderr, "probe: %s\n", why.c_str());
    return 1;
  }
  return RunOpenedProgram(*frontend, RunBody);
}
