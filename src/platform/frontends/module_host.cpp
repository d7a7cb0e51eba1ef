// Inside a module: the program's functions that the module's code calls,
// each passed to the program through the host table the entry was given.
// The names are the program's own, so the front-ends' code reads the same
// inside a module and linked into a test.
#include "platform/frontends/module_host.h"

#include <array>
#include <string>

#include "platform/render.h"

namespace rastron::pc {
namespace {

// The program's table, kept by the module's entry.
const ModuleHost* Host = nullptr;

// The most bytes of the text screen as UTF-8 text: 25 rows of 80 characters
// of up to 3 bytes, each row ended.
constexpr std::size_t kPlainTextBytes = kTextRows * (kTextColumns * 3 + 1);

}  // namespace

void KeepModuleHost(const ModuleHost* host) { Host = host; }

void RenderDisplay(const Display& display, Image& image, bool cursor_on) {
  Host->render_display(&display, &image, cursor_on);
}

bool SameDisplay(const Display& a, const Display& b) { return Host->same_display(&a, &b); }

void CopyShown(Display& kept, const Display& display) { Host->copy_shown(&kept, &display); }

std::uint32_t TextColourRgb(int colour) { return Host->text_colour_rgb(colour); }

void PackRgb(const Image& image, std::span<std::uint8_t> rgb) { Host->pack_rgb(&image, rgb.data(), rgb.size()); }

bool WriteRgbPng(std::span<const std::uint8_t> rgb, int width, int height, std::string_view path) {
  std::string name(path);
  return Host->write_rgb_png(rgb.data(), rgb.size(), width, height, name.c_str());
}

std::size_t RgbPngInMemory(std::span<const std::uint8_t> rgb, int width, int height, std::span<std::uint8_t> out) {
  return Host->rgb_png_in_memory(rgb.data(), rgb.size(), width, height, out.data(), out.size());
}

std::string TextScreenPlain(const Display& display) {
  std::array<char, kPlainTextBytes> text{};
  std::size_t length = Host->text_screen_plain(&display, text.data(), text.size());
  return std::string(text.data(), std::min(length, text.size()));
}

bool SoundWanted() { return Host->sound_wanted(); }

}  // namespace rastron::pc
