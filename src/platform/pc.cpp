// The emulated PC's console, keyboard, speaker, clock, video, graphics kernel,
// memory and program end.
#include "platform/pc.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace rastron::pc {
namespace {

// The adapter's whole state: all zeros until the machine's first reset
// powers it on, so that the program holds no image of it and a run pays only
// for the memory of the modes it shows.
constinit Display TheDisplay{.text = kZeroCells, .cursor_shape = 0, .ega_height = 0};
// Whether a reset has powered TheDisplay on: from then on it may differ from
// its power-on state, and each reset builds it anew.
bool DisplayUsed = false;
// The rows of the 16-colour pixels that may hold anything but zeros since
// they were last cleared: a run that shows only 256-colour pictures never
// touches their memory.
int EgaRowsWritten = 0;
// Key codes typed and not yet read.
KeyboardBuffer Keys;
// The front-end the PC is presented through.
Frontend* TheFrontend = nullptr;
// The text colour and background the PC starts with: light grey on black.
constexpr int kStartTextColor = 7;
constexpr int kStartBackground = 0;
// The text colour and background every write and clear uses.
int CurrentTextColor = kStartTextColor;
int CurrentBackground = kStartBackground;

// The graphics kernel: whether the driver was registered, the result of its
// last operation, and the palette codes it remembers for its 16 registers.
bool DriverRegistered = false;
int LastGraphResult = kGrOk;
std::array<std::uint8_t, 16> KernelPalette{};

// The heap: what is free, and the storage blocks are carved from.
constexpr std::int32_t kDefaultFreeMemory = 589824;
constexpr std::size_t kArenaSize = 3 * 64000;
std::int32_t FreeMemory = kDefaultFreeMemory;
std::array<std::uint8_t, kArenaSize> Arena{};
std::size_t ArenaUsed = 0;

// Height in pixels of each graph mode of the 16-colour driver.
constexpr std::array<int, 3> kGraphModeHeight{200, 350, 480};

TextCell* CellAt(int column, int row) {
  return &TheDisplay.text[static_cast<std::size_t>(row * kTextColumns + column)];
}

std::uint8_t CurrentAttribute() {
  return static_cast<std::uint8_t>(((CurrentBackground & 7) << 4) | (CurrentTextColor & 15));
}

void ScrollUp() {
  auto& text = TheDisplay.text;
  std::copy(text.begin() + kTextColumns, text.end(), text.begin());
  std::fill(text.end() - kTextColumns, text.end(), TextCell{' ', CurrentAttribute()});
}

void NextRow() {
  TheDisplay.cursor_column = 0;
  if (++TheDisplay.cursor_row >= kTextRows) {
    ScrollUp();
    TheDisplay.cursor_row = kTextRows - 1;
  }
}

// Moves the cursor one cell back, to the end of the row above at column 1.
void CursorBack() {
  if (TheDisplay.cursor_column > 0) {
    --TheDisplay.cursor_column;
  } else if (TheDisplay.cursor_row > 0) {
    --TheDisplay.cursor_row;
    TheDisplay.cursor_column = kTextColumns - 1;
  }
}

Frontend& Front() {
  if (TheFrontend == nullptr) {
    std::fputs("rastron: no front-end attached\n", stderr);
    std::abort();
  }
  return *TheFrontend;
}

void Pump(int wait_ms) { Front().Pump(TheDisplay, Keys, wait_ms); }

// The colour registers after mode 0x13 is set: the 16 text colours, a grey
// ramp, then a wheel of hues.
void LoadDefaultColorRegisters() {
  auto& reg = TheDisplay.colour_registers;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t code = kDefaultEgaPalette[static_cast<std::size_t>(i)];
    reg[i * 3 + 0] = EgaLevel(code, EgaComponent::Red);
    reg[i * 3 + 1] = EgaLevel(code, EgaComponent::Green);
    reg[i * 3 + 2] = EgaLevel(code, EgaComponent::Blue);
  }
  for (int i = 16; i < 32; ++i) {
    auto grey = static_cast<std::uint8_t>((i - 16) * 63 / 15);
    reg[i * 3 + 0] = reg[i * 3 + 1] = reg[i * 3 + 2] = grey;
  }
  for (int i = 32; i < 256; ++i) {
    int hue = (i - 32) % 24;
    int level = 63 - ((i - 32) / 24) * 6;
    auto ramp = [&](int h) {
      h = (h + 24) % 24;
      if (h < 4) return level;
      if (h < 8) return level * (8 - h) / 4;
      if (h < 16) return 0;
      if (h < 20) return level * (h - 16) / 4;
      return level;
    };
    reg[i * 3 + 0] = static_cast<std::uint8_t>(std::max(0, ramp(hue)));
    reg[i * 3 + 1] = static_cast<std::uint8_t>(std::max(0, ramp(hue - 8)));
    reg[i * 3 + 2] = static_cast<std::uint8_t>(std::max(0, ramp(hue - 16)));
  }
}

void EnterTextMode() {
  TheDisplay.mode = VideoMode::Text;
  TheDisplay.text.fill(TextCell{' ', 0x07});
  TheDisplay.cursor_column = 0;
  TheDisplay.cursor_row = 0;
}

// The free memory RASTRON_FREE_MEMORY asks for, else the default.
std::int32_t FreeMemoryFromEnvironment() {
  const char* setting = std::getenv("RASTRON_FREE_MEMORY");
  std::int32_t bytes = kDefaultFreeMemory;
  if (setting != nullptr) ParseFreeMemory(setting, bytes);
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------- machine

const Display& CurrentDisplay() { return TheDisplay; }

void AttachFrontend(Frontend* frontend) { TheFrontend = frontend; }

Frontend* AttachedFrontend() { return TheFrontend; }

void ResetMachine() {
  // Built in place: a display is too large for a temporary copy. The first
  // reset finds it all zeros, and sets only what powers on otherwise.
  if (DisplayUsed) std::construct_at(&TheDisplay);
  DisplayUsed = true;
  EgaRowsWritten = 0;
  EnterTextMode();
  TheDisplay.cursor_shape = kPowerOnCursorShape;
  TheDisplay.ega_height = kPowerOnEgaHeight;
  LoadDefaultColorRegisters();
  TheDisplay.ega_palette = kDefaultEgaPalette;
  Keys.Clear();
  CurrentTextColor = kStartTextColor;
  CurrentBackground = kStartBackground;
  DriverRegistered = false;
  LastGraphResult = kGrOk;
  KernelPalette = kDefaultEgaPalette;
  FreeMemory = FreeMemoryFromEnvironment();
  // Only the blocks handed out can have been written: the rest is still zero,
  // and a run's start touches none of it.
  std::fill(Arena.begin(), Arena.begin() + static_cast<std::ptrdiff_t>(ArenaUsed), 0);
  ArenaUsed = 0;
}

void SetFreeMemory(std::int32_t bytes) { FreeMemory = bytes; }

bool ParseFreeMemory(std::string_view text, std::int32_t& bytes) {
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || text[0] == '+' || error != std::errc{} || end != text.data() + text.size()) {
    return false;
  }
  bytes = value;
  return true;
}

std::string TextRowUtf8(const Display& display, int row) {
  std::string line;
  for (int column = 0; column < kTextColumns; ++column) {
    AppendUtf8(line, kCp437ToUnicode[display.text[static_cast<std::size_t>(row * kTextColumns + column)].code]);
  }
  return line;
}

std::string TextScreenPlain(const Display& display) {
  int last = kTextRows - 1;
  while (last >= 0 && TextRowUtf8(display, last).find_first_not_of(' ') == std::string::npos) --last;
  std::string text;
  for (int row = 0; row <= last; ++row) {
    std::string line = TextRowUtf8(display, row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

bool SameDisplay(const Display& a, const Display& b) {
  if (a.mode != b.mode) return false;
  switch (a.mode) {
    case VideoMode::Text:
      return a.text == b.text && a.cursor_shape == b.cursor_shape && a.cursor_column == b.cursor_column &&
             a.cursor_row == b.cursor_row;
    case VideoMode::Mcga256: return a.colour_registers == b.colour_registers && a.video_memory == b.video_memory;
    case VideoMode::Ega16:
      return a.ega_height == b.ega_height && a.ega_palette == b.ega_palette &&
             std::memcmp(a.ega_pixels.data(), b.ega_pixels.data(),
                         static_cast<std::size_t>(kEgaWidth * a.ega_height)) == 0;
  }
  return false;
}

void CopyShown(Display& kept, const Display& display) {
  kept.mode = display.mode;
  switch (display.mode) {
    case VideoMode::Text:
      kept.text = display.text;
      kept.cursor_shape = display.cursor_shape;
      kept.cursor_column = display.cursor_column;
      kept.cursor_row = display.cursor_row;
      return;
    case VideoMode::Mcga256:
      kept.colour_registers = display.colour_registers;
      kept.video_memory = display.video_memory;
      return;
    case VideoMode::Ega16:
      kept.ega_height = display.ega_height;
      kept.ega_palette = display.ega_palette;
      std::memcpy(kept.ega_pixels.data(), display.ega_pixels.data(),
                  static_cast<std::size_t>(kEgaWidth * display.ega_height));
      return;
  }
}

// ---------------------------------------------------------------- console

void ClearScreen() {
  TheDisplay.text.fill(TextCell{' ', CurrentAttribute()});
  TheDisplay.cursor_column = 0;
  TheDisplay.cursor_row = 0;
}

void GotoXY(int column, int row) {
  TheDisplay.cursor_column = std::clamp(column, 1, kTextColumns) - 1;
  TheDisplay.cursor_row = std::clamp(row, 1, kTextRows) - 1;
}

int WhereX() { return TheDisplay.cursor_column + 1; }
int WhereY() { return TheDisplay.cursor_row + 1; }
void SetTextColor(int colour) { CurrentTextColor = colour & 15; }
void SetTextBackground(int colour) { CurrentBackground = colour & 7; }
int TextColor() { return CurrentTextColor; }
int TextBackground() { return CurrentBackground; }

void WriteChar(std::uint8_t code) {
  *CellAt(TheDisplay.cursor_column, TheDisplay.cursor_row) = TextCell{code, CurrentAttribute()};
  if (++TheDisplay.cursor_column >= kTextColumns) NextRow();
}

// Writes the text a row piece at a time, as WriteChar would one by one.
void WriteText(std::string_view cp437) {
  std::uint8_t attribute = CurrentAttribute();
  while (!cp437.empty()) {
    auto count = std::min(cp437.size(), static_cast<std::size_t>(kTextColumns - TheDisplay.cursor_column));
    TextCell* cell = CellAt(TheDisplay.cursor_column, TheDisplay.cursor_row);
    for (std::size_t i = 0; i < count; ++i) cell[i] = TextCell{static_cast<std::uint8_t>(cp437[i]), attribute};
    cp437.remove_prefix(count);
    TheDisplay.cursor_column += static_cast<int>(count);
    if (TheDisplay.cursor_column >= kTextColumns) NextRow();
  }
}

void WriteNumber(long value, int width) {
  std::array<char, 48> digits{};
  auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  auto length = static_cast<int>(end - digits.data());
  for (int pad = std::clamp(width, 0, 20) - length; pad > 0; --pad) WriteChar(' ');
  WriteText(std::string_view(digits.data(), static_cast<std::size_t>(length)));
}

void WriteLineBreak() { NextRow(); }

bool KeyAvailable() {
  if (Keys.Empty()) Pump(0);
  return !Keys.Empty();
}

std::uint8_t ReadKey() {
  while (Keys.Empty()) Pump(kWaitForKey);
  return Keys.Pop();
}

int ReadLine(std::span<char> line) {
  int length = 0;
  for (;;) {
    std::uint8_t code = ReadKey();
    if (code == keys::kEnter) break;
    if (code == keys::kExtended) {
      ReadKey();  // the scan code of a key without a character
    } else if (code == keys::kBackspace) {
      if (length > 0) {
        --length;
        CursorBack();
        WriteChar(' ');
        CursorBack();
      }
    } else if (code >= 32 && length < static_cast<int>(line.size())) {
      line[static_cast<std::size_t>(length++)] = static_cast<char>(code);
      WriteChar(code);
    }
  }
  WriteLineBreak();
  return length;
}

// A tone sounds for what the screen shows: a changed display is shown first,
// so that however long showing it takes, that is no part of the tone.
void ToneOn(int hertz) {
  Pump(kShowNow);
  Front().Speaker(hertz);
}
void ToneOff() { Front().Speaker(0); }

void Wait(int milliseconds) {
  std::int64_t deadline = Front().Now() + milliseconds;
  for (;;) {
    std::int64_t remaining = deadline - Front().Now();
    if (remaining <= 0) break;
    Pump(static_cast<int>(remaining));
  }
}

std::int64_t Clock() { return Front().Now(); }

bool AwaitKey(std::int64_t deadline) {
  for (;;) {
    if (!Keys.Empty()) return true;
    std::int64_t remaining = deadline - Front().Now();
    if (remaining <= 0) return false;
    Front().AwaitKey(TheDisplay, Keys, static_cast<int>(std::min<std::int64_t>(remaining, 1 << 30)));
  }
}

// ---------------------------------------------------------------- video BIOS

void BiosSetVideoMode(std::uint8_t mode) {
  if (mode == kMcgaVideoMode) {
    TheDisplay.mode = VideoMode::Mcga256;
    TheDisplay.video_memory.fill(0);
    LoadDefaultColorRegisters();
  } else {
    EnterTextMode();
  }
}

void BiosSetCursorShape(std::uint16_t shape) { TheDisplay.cursor_shape = shape; }

void BiosSetColorRegisters(int first, int count, std::span<const std::uint8_t> rgb) {
  for (int i = 0; i < count && first + i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      auto k = static_cast<std::size_t>(i * 3 + c);
      if (k < rgb.size()) TheDisplay.colour_registers[static_cast<std::size_t>((first + i) * 3 + c)] = rgb[k] & 63;
    }
  }
}

std::span<std::uint8_t, kVideoMemorySize> VideoMemory() { return TheDisplay.video_memory; }

// ---------------------------------------------------------------- graphics kernel

int RegisterEgaVgaDriver() {
  DriverRegistered = true;
  return kVgaDriver;
}

void InitGraph(int& driver, int& mode, std::string_view /*driver_path*/) {
  constexpr int kGrFileNotFound = -3;
  if (driver == kDetect) {
    if (!Front().HasVga()) {
      driver = kGrNotDetected;
      LastGraphResult = kGrNotDetected;
      return;
    }
    driver = kVgaDriver;
  }
  if (!DriverRegistered) {
    LastGraphResult = kGrFileNotFound;
    return;
  }
  LastGraphResult = kGrOk;
  SetGraphMode(mode);
}

int GraphResult() {
  int result = LastGraphResult;
  LastGraphResult = kGrOk;
  return result;
}

void SetGraphMode(int mode) {
  TheDisplay.mode = VideoMode::Ega16;
  TheDisplay.ega_height = kGraphModeHeight[static_cast<std::size_t>(std::clamp(mode, 0, 2))];
  std::fill_n(TheDisplay.ega_pixels.begin(), kEgaWidth * EgaRowsWritten, 0);
  EgaRowsWritten = 0;
  TheDisplay.ega_palette = kDefaultEgaPalette;
  KernelPalette = kDefaultEgaPalette;
}

void RestoreCrtMode() { EnterTextMode(); }

void CloseGraph() { EnterTextMode(); }

void PutPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kEgaWidth || y >= TheDisplay.ega_height) return;
  EgaRowsWritten = TheDisplay.ega_height;
  TheDisplay.ega_pixels[static_cast<std::size_t>(y * kEgaWidth + x)] = static_cast<std::uint8_t>(colour & 15);
}

void PutPixelRun(int x, int y, std::span<const std::uint8_t> colours) {
  if (y < 0 || y >= TheDisplay.ega_height || x >= kEgaWidth) return;
  std::size_t skip = x < 0 ? static_cast<std::size_t>(-static_cast<long>(x)) : 0;
  if (skip >= colours.size()) return;
  int start = x + static_cast<int>(skip);
  EgaRowsWritten = TheDisplay.ega_height;
  std::size_t count = std::min(colours.size() - skip, static_cast<std::size_t>(kEgaWidth - start));
  std::uint8_t* row = TheDisplay.ega_pixels.data() + static_cast<std::size_t>(y * kEgaWidth + start);
  const std::uint8_t* from = colours.data() + skip;
  // The low four bits of 16 pixels at a time, in vector registers every
  // processor of the program has, then of the rest one by one.
  using Pixels16 = std::uint8_t __attribute__((vector_size(16)));
  std::size_t i = 0;
  for (; i + sizeof(Pixels16) <= count; i += sizeof(Pixels16)) {
    Pixels16 pixels;
    std::memcpy(&pixels, from + i, sizeof pixels);
    pixels &= 15;
    std::memcpy(row + i, &pixels, sizeof pixels);
  }
  for (; i < count; ++i) row[i] = static_cast<std::uint8_t>(from[i] & 15);
}

std::span<std::uint8_t> EgaPixels() {
  EgaRowsWritten = TheDisplay.ega_height;
  return std::span(TheDisplay.ega_pixels).first(static_cast<std::size_t>(kEgaWidth * TheDisplay.ega_height));
}

void SetPalette(int register_index, int ega_code) {
  auto i = static_cast<std::size_t>(register_index & 15);
  KernelPalette[i] = static_cast<std::uint8_t>(ega_code & 63);
  TheDisplay.ega_palette[i] = KernelPalette[i];
}

void SetBkColor(int colour) {
  // In the 256-colour mode the EGA palette registers are not what is shown.
  if (TheDisplay.mode != VideoMode::Ega16 || colour < 0 || colour > 15) return;
  TheDisplay.ega_palette[0] = colour == 0 ? 0 : KernelPalette[static_cast<std::size_t>(colour)];
}

// ---------------------------------------------------------------- memory

std::int32_t MaxAvail() { return FreeMemory; }

std::span<std::uint8_t> GetMem(std::int32_t size) {
  if (size <= 0 || size > FreeMemory || ArenaUsed + static_cast<std::size_t>(size) > Arena.size()) return {};
  std::span<std::uint8_t> block(Arena.data() + ArenaUsed, static_cast<std::size_t>(size));
  ArenaUsed += static_cast<std::size_t>(size);
  FreeMemory -= size;
  return block;
}

// ---------------------------------------------------------------- program end

void Exit(int code) { throw ProgramExit{code, {}}; }

void RunTimeError(int code, std::source_location where) {
  // The place is a segment from the source file and an offset from its line.
  unsigned segment = 0x1000;
  for (const char* p = where.file_name(); *p != '\0'; ++p)
    segment = (segment * 31 + static_cast<unsigned char>(*p)) & 0xFFFF;
  std::array<char, 64> report{};
  std::snprintf(report.data(), report.size(), "Runtime error %03d at %04X:%04X.\n", code, segment,
                static_cast<unsigned>(where.line()) & 0xFFFF);
  throw ProgramExit{code, report.data()};
}

}  // namespace rastron::pc
