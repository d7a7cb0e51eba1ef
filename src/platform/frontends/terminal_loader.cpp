// The terminal front-end, loaded from its module when a run asks for it.
#include "platform/frontends/frontends.h"
#include "platform/frontends/modules.h"
#include "platform/frontends/sdl_loader.h"
#include "platform/frontends/terminal_module.h"

namespace rastron::pc {

std::unique_ptr<Frontend> MakeTerminalFrontend() {
  auto entry = reinterpret_cast<TerminalModuleEntry>(LoadModuleEntry(kTerminalModuleFile, kTerminalModuleEntryName));
  if (entry == nullptr) return nullptr;
  TerminalModuleHost host;
  host.render = RenderDisplay;
  host.text_row_utf8 = TextRowUtf8;
  host.text_colour_rgb = TextColourRgb;
  host.set_speaker = SetSpeakerOnDemand;
  host.close_speaker = CloseSpeakerOnDemand;
  return entry(&host)();
}

}  // namespace rastron::pc
