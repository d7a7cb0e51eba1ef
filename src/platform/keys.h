// The PC keyboard's codes: the characters the program compares keys with and
// the scan codes of the keys without a character.
#pragma once

#include <array>
#include <cstdint>

namespace rastron::pc::keys {

// ---------------------------------------------------------------- characters

// The first code of a key without a character; its scan code follows.
constexpr std::uint8_t kExtended = 0;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;

// ---------------------------------------------------------------- scan codes

// The scan codes of the cursor block and the keypad with Num Lock off.
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPageUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kKeypadCentre = 0x4C;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPageDown = 0x51;
constexpr std::uint8_t kInsert = 0x52;
constexpr std::uint8_t kDelete = 0x53;

// The scan codes of the function keys.
constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kF2 = 0x3C;
constexpr std::uint8_t kF3 = 0x3D;
constexpr std::uint8_t kF4 = 0x3E;
constexpr std::uint8_t kF5 = 0x3F;
constexpr std::uint8_t kF6 = 0x40;
constexpr std::uint8_t kF7 = 0x41;
constexpr std::uint8_t kF8 = 0x42;
constexpr std::uint8_t kF9 = 0x43;
constexpr std::uint8_t kF10 = 0x44;
constexpr std::uint8_t kF11 = 0x85;
constexpr std::uint8_t kF12 = 0x86;

// Tab with Shift gives no character, only this scan code.
constexpr std::uint8_t kShiftTab = 0x0F;

// A key without a character: the scan codes it gives alone and with Shift,
// Ctrl or Alt held.
struct ExtendedKeyCodes {
  std::uint8_t plain;
  std::uint8_t shifted;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// The cursor block and the function keys with each modifier.
constexpr std::array<ExtendedKeyCodes, 22> kExtendedKeyCodes{{
    {kHome, kHome, 0x77, 0x97},     {kUp, kUp, 0x8D, 0x98},
    {kPageUp, kPageUp, 0x84, 0x99}, {kLeft, kLeft, 0x73, 0x9B},
    {kRight, kRight, 0x74, 0x9D},   {kEnd, kEnd, 0x75, 0x9F},
    {kDown, kDown, 0x91, 0xA0},     {kPageDown, kPageDown, 0x76, 0xA1},
    {kInsert, kInsert, 0x92, 0xA2}, {kDelete, kDelete, 0x93, 0xA3},
    {kF1, 0x54, 0x5E, 0x68},        {kF2, 0x55, 0x5F, 0x69},
    {kF3, 0x56, 0x60, 0x6A},        {kF4, 0x57, 0x61, 0x6B},
    {kF5, 0x58, 0x62, 0x6C},        {kF6, 0x59, 0x63, 0x6D},
    {kF7, 0x5A, 0x64, 0x6E},        {kF8, 0x5B, 0x65, 0x6F},
    {kF9, 0x5C, 0x66, 0x70},        {kF10, 0x5D, 0x67, 0x71},
    {kF11, 0x87, 0x89, 0x8B},       {kF12, 0x88, 0x8A, 0x8C},
}};

// The codes of the key whose plain scan code is plain; the key's own code
// under every modifier when the table does not hold it.
constexpr ExtendedKeyCodes CodesOf(std::uint8_t plain) {
  for (const ExtendedKeyCodes& codes : kExtendedKeyCodes) {
    if (codes.plain == plain) return codes;
  }
  return {plain, plain, plain, plain};
}

// The scan codes of the letter keys A to Z, as Alt with a letter gives them.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The scan codes Alt with the digits 0 to 9 gives.
constexpr std::array<std::uint8_t, 10> kAltDigitScanCodes{0x81, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80};

}  // namespace rastron::pc::keys
