// The terminal module's entry: takes what the program lends and hands back
// the terminal front-end's maker.
#include "platform/frontends/terminal_module.h"

#include "platform/frontends/sdl_loader.h"

namespace rastron::pc {
namespace {

// What the program lent, when the module was loaded.
TerminalModuleHost Host;

}  // namespace

// Inside the module these are the program's own.
void RenderDisplay(const Display& display, Image& image, bool cursor_on) { Host.render(display, image, cursor_on); }
std::string TextRowUtf8(const Display& display, int row) { return Host.text_row_utf8(display, row); }
std::uint32_t TextColourRgb(int colour) { return Host.text_colour_rgb(colour); }
void SetSpeakerOnDemand(int hertz) { Host.set_speaker(hertz); }
void CloseSpeakerOnDemand() { Host.close_speaker(); }

}  // namespace rastron::pc

extern "C" __attribute__((visibility("default"))) auto RastronTerminalModule(
    const rastron::pc::TerminalModuleHost* host) -> std::unique_ptr<rastron::pc::Frontend> (*)() {
  rastron::pc::Host = *host;
  return rastron::pc::MakeCursesTerminalFrontend;
}
