// Display services over the emulated video BIOS and graphics kernel.
#include "screen/display.h"

#include <algorithm>

#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

// The cursor shape with start line 7 and end line 8; bit 5 of the start line hides it.
constexpr std::uint16_t kCursorShape = 0x0708;
constexpr std::uint16_t kHiddenCursorShape = 0x2708;

void SetVideoMode(std::uint8_t mode) { pc::BiosSetVideoMode(mode); }

void SetCursorVisible(bool visible) { pc::BiosSetCursorShape(visible ? kCursorShape : kHiddenCursorShape); }

std::uint8_t EgaColorCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // A component's bit 5 (value 32) sets its primary bit, its bit 4 (value 16)
  // its secondary bit.
  auto bits = [](std::uint8_t value, pc::EgaComponent component) {
    const int bit = static_cast<int>(component);
    return ((value >> 5) & 1) << (pc::kEgaPrimaryBits + bit) | ((value >> 4) & 1) << (pc::kEgaSecondaryBits + bit);
  };
  return static_cast<std::uint8_t>(bits(red, pc::EgaComponent::Red) | bits(green, pc::EgaComponent::Green) |
                                   bits(blue, pc::EgaComponent::Blue));
}

void LoadPalette() {
  if (McgaMode) {
    auto bytes = std::as_bytes(std::span(Palette));
    pc::BiosSetColorRegisters(0, 256, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return;
  }
  for (int i = 0; i < 16; ++i) {
    const RgbTriple& c = Palette[static_cast<std::size_t>(i)];
    pc::SetPalette(i, EgaColorCode(c.red, c.green, c.blue));
  }
}

void SaveScreen() { std::copy_n(pc::VideoMemory().begin(), kScreenBlockSize, ScreenSave.begin()); }

void RestoreScreen() { std::copy_n(ScreenSave.begin(), kScreenBlockSize, pc::VideoMemory().begin()); }

void RestorePicture() {
  pc::SetGraphMode(0);
  SetVideoMode(pc::kMcgaVideoMode);
  Palette = FilePalette;
  LoadPalette();
  RestoreScreen();
}

}  // namespace rastron
