// The window's key presses and typed text as the PC's key codes.
#include "platform/frontends/window/window_keys.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace rastron::pc {
namespace {

// A key of the window without a character and the PC key it is.
struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t scan_code;
};

constexpr std::array<ExtendedKey, 22> kExtendedKeys{{
    {SDLK_HOME, keys::kHome},     {SDLK_UP, keys::kUp},
    {SDLK_PAGEUP, keys::kPageUp}, {SDLK_LEFT, keys::kLeft},
    {SDLK_RIGHT, keys::kRight},   {SDLK_END, keys::kEnd},
    {SDLK_DOWN, keys::kDown},     {SDLK_PAGEDOWN, keys::kPageDown},
    {SDLK_INSERT, keys::kInsert}, {SDLK_DELETE, keys::kDelete},
    {SDLK_F1, keys::kF1},         {SDLK_F2, keys::kF2},
    {SDLK_F3, keys::kF3},         {SDLK_F4, keys::kF4},
    {SDLK_F5, keys::kF5},         {SDLK_F6, keys::kF6},
    {SDLK_F7, keys::kF7},         {SDLK_F8, keys::kF8},
    {SDLK_F9, keys::kF9},         {SDLK_F10, keys::kF10},
    {SDLK_F11, keys::kF11},       {SDLK_F12, keys::kF12},
}};

// The keypad's keys with Num Lock off act as the cursor block.
constexpr std::array<std::pair<SDL_Scancode, SDL_Keycode>, 10> kKeypadCursorKeys{{
    {SDL_SCANCODE_KP_7, SDLK_HOME},
    {SDL_SCANCODE_KP_8, SDLK_UP},
    {SDL_SCANCODE_KP_9, SDLK_PAGEUP},
    {SDL_SCANCODE_KP_4, SDLK_LEFT},
    {SDL_SCANCODE_KP_6, SDLK_RIGHT},
    {SDL_SCANCODE_KP_1, SDLK_END},
    {SDL_SCANCODE_KP_2, SDLK_DOWN},
    {SDL_SCANCODE_KP_3, SDLK_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDLK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE},
}};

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

bool PushExtendedKey(SDL_Keycode sym, Uint16 mod, KeyboardBuffer& buffer) {
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (entry.key != sym) continue;
    const keys::ExtendedKeyCodes codes = keys::CodesOf(entry.scan_code);
    std::uint8_t scan = (mod & KMOD_LALT)    ? codes.alt
                        : (mod & KMOD_CTRL)  ? codes.ctrl
                        : (mod & KMOD_SHIFT) ? codes.shifted
                                             : codes.plain;
    buffer.PushExtended(scan);
    return true;
  }
  return false;
}

// Left Alt with a letter or digit: 0 and the key's scan code. The right Alt
// key is left to the layout (AltGr) for the characters it types.
bool PushAltKey(SDL_Keycode sym, KeyboardBuffer& buffer) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    buffer.PushExtended(keys::kLetterScanCodes[static_cast<std::size_t>(sym - SDLK_a)]);
  } else if (sym >= SDLK_0 && sym <= SDLK_9) {
    buffer.PushExtended(keys::kAltDigitScanCodes[static_cast<std::size_t>(sym - SDLK_0)]);
  } else {
    return false;
  }
  return true;
}

// The control codes the PC gives for a key alone: Enter, Escape, Backspace,
// Tab, and Ctrl with a letter (1 to 26).
bool PushControlCode(SDL_Keycode sym, Uint16 mod, KeyboardBuffer& buffer) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: buffer.Push(keys::kEnter); return true;
    case SDLK_ESCAPE: buffer.Push(keys::kEscape); return true;
    case SDLK_BACKSPACE: buffer.Push(keys::kBackspace); return true;
    case SDLK_TAB:
      if (mod & KMOD_SHIFT) {
        buffer.PushExtended(keys::kShiftTab);
      } else {
        buffer.Push(keys::kTab);
      }
      return true;
    default: break;
  }
  if ((mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) {
    buffer.Push(static_cast<std::uint8_t>(sym - SDLK_a + 1));
    return true;
  }
  return false;
}

}  // namespace

bool PushKeyPress(const SDL_Keysym& key, KeyboardBuffer& buffer) {
  SwallowText = false;
  if (PushExtendedKey(CursorKeyOf(key), key.mod, buffer)) return true;
  if ((key.mod & KMOD_LALT) && PushAltKey(key.sym, buffer)) {
    SwallowText = true;
    return true;
  }
  if (PushControlCode(key.sym, key.mod, buffer)) {
    SwallowText = (key.mod & KMOD_CTRL) != 0;
    return true;
  }
  return false;
}

void PushTypedText(const char* utf8, KeyboardBuffer& buffer) {
  if (SwallowText) {
    SwallowText = false;
    return;
  }
  const std::string_view text(utf8);
  for (std::size_t at = 0, length = 1; at < text.size(); at += length) {
    int code = Cp437FromUnicode(DecodeUtf8(text, at, length));
    if (code > 0) buffer.Push(static_cast<std::uint8_t>(code));
  }
}

}  // namespace rastron::pc
