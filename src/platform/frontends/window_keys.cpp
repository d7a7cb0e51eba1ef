// The window's key presses and typed text as the PC's key codes.
#include "platform/frontends/window_keys.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace rastron::pc {
namespace {

// A key without a character: the scan codes the PC's keyboard gives for it
// alone and with Shift, Ctrl or Alt held.
struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t plain;
  std::uint8_t shifted;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr std::array<ExtendedKey, 22> kExtendedKeys{{
    {SDLK_HOME, 0x47, 0x47, 0x77, 0x97},     {SDLK_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDLK_PAGEUP, 0x49, 0x49, 0x84, 0x99},   {SDLK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDLK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},    {SDLK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDLK_DOWN, 0x50, 0x50, 0x91, 0xA0},     {SDLK_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDLK_INSERT, 0x52, 0x52, 0x92, 0xA2},   {SDLK_DELETE, 0x53, 0x53, 0x93, 0xA3},
    {SDLK_F1, 0x3B, 0x54, 0x5E, 0x68},       {SDLK_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDLK_F3, 0x3D, 0x56, 0x60, 0x6A},       {SDLK_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDLK_F5, 0x3F, 0x58, 0x62, 0x6C},       {SDLK_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDLK_F7, 0x41, 0x5A, 0x64, 0x6E},       {SDLK_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDLK_F9, 0x43, 0x5C, 0x66, 0x70},       {SDLK_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDLK_F11, 0x85, 0x87, 0x89, 0x8B},      {SDLK_F12, 0x86, 0x88, 0x8A, 0x8C},
}};

// The keypad's keys with Num Lock off act as the cursor block.
constexpr std::array<std::pair<SDL_Scancode, SDL_Keycode>, 10> kKeypadCursorKeys{{
    {SDL_SCANCODE_KP_7, SDLK_HOME}, {SDL_SCANCODE_KP_8, SDLK_UP}, {SDL_SCANCODE_KP_9, SDLK_PAGEUP},
    {SDL_SCANCODE_KP_4, SDLK_LEFT}, {SDL_SCANCODE_KP_6, SDLK_RIGHT}, {SDL_SCANCODE_KP_1, SDLK_END},
    {SDL_SCANCODE_KP_2, SDLK_DOWN}, {SDL_SCANCODE_KP_3, SDLK_PAGEDOWN}, {SDL_SCANCODE_KP_0, SDLK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE},
}};

// The scan codes of the letters a to z on the PC's keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt with the digits 1 to 9 and 0 gives 0x78 to 0x81.
constexpr std::uint8_t kAltOneScanCode = 0x78;
constexpr std::uint8_t kShiftTabScanCode = 0x0F;

// Set when a key press was taken as an Alt or Ctrl combination: the text the
// layout makes of the same press is not a character typed.
bool SwallowText = false;

SDL_Keycode CursorKeyOf(const SDL_Keysym& key) {
  if ((key.mod & KMOD_NUM) != 0) return key.sym;
  for (auto [scancode, cursor] : kKeypadCursorKeys) {
    if (key.scancode == scancode) return cursor;
  }
  return key.sym;
}

bool PushExtendedKey(SDL_Keycode sym, Uint16 mod, KeyboardBuffer& keys) {
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (entry.key != sym) continue;
    std::uint8_t scan = (mod & KMOD_LALT) ? entry.alt
                        : (mod & KMOD_CTRL) ? entry.ctrl
                        : (mod & KMOD_SHIFT) ? entry.shifted
                                             : entry.plain;
    keys.PushExtended(scan);
    return true;
  }
  return false;
}

// Left Alt with a letter or digit: 0 and the key's scan code. The right Alt
// key is left to the layout (AltGr) for the characters it types.
bool PushAltKey(SDL_Keycode sym, KeyboardBuffer& keys) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    keys.PushExtended(kLetterScanCodes[static_cast<std::size_t>(sym - SDLK_a)]);
  } else if (sym >= SDLK_1 && sym <= SDLK_9) {
    keys.PushExtended(static_cast<std::uint8_t>(kAltOneScanCode + (sym - SDLK_1)));
  } else if (sym == SDLK_0) {
    keys.PushExtended(kAltOneScanCode + 9);
  } else {
    return false;
  }
  return true;
}

// The control codes the PC gives for a key alone: Enter, Escape, Backspace,
// Tab, and Ctrl with a letter (1 to 26).
bool PushControlCode(SDL_Keycode sym, Uint16 mod, KeyboardBuffer& keys) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys.Push(13); return true;
    case SDLK_ESCAPE: keys.Push(27); return true;
    case SDLK_BACKSPACE: keys.Push(8); return true;
    case SDLK_TAB:
      if (mod & KMOD_SHIFT) {
        keys.PushExtended(kShiftTabScanCode);
      } else {
        keys.Push(9);
      }
      return true;
    default: break;
  }
  if ((mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) {
    keys.Push(static_cast<std::uint8_t>(sym - SDLK_a + 1));
    return true;
  }
  return false;
}

}  // namespace

bool PushKeyPress(const SDL_Keysym& key, KeyboardBuffer& keys) {
  SwallowText = false;
  if (PushExtendedKey(CursorKeyOf(key), key.mod, keys)) return true;
  if ((key.mod & KMOD_LALT) && PushAltKey(key.sym, keys)) {
    SwallowText = true;
    return true;
  }
  if (PushControlCode(key.sym, key.mod, keys)) {
    SwallowText = (key.mod & KMOD_CTRL) != 0;
    return true;
  }
  return false;
}

void PushTypedText(const char* utf8, KeyboardBuffer& keys) {
  if (SwallowText) {
    SwallowText = false;
    return;
  }
  std::size_t at = 0;
  while (utf8[at] != '\0') {
    auto lead = static_cast<unsigned char>(utf8[at++]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra && utf8[at] != '\0'; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    int code = Cp437FromUnicode(c);
    if (code > 0) keys.Push(static_cast<std::uint8_t>(code));
  }
}

}  // namespace rastron::pc
