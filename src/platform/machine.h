// The emulated PC's display and keyboard as the front-ends see them, and the
// front-end interface through which the PC is presented.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace rastron::pc {

// What the display adapter is showing.
enum class VideoMode { Text, Mcga256, Ega16 };

// One cell of the text screen: a code page 437 code and its attribute
// (background in the high nibble, text colour in the low).
struct TextCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const TextCell&) const = default;
};

// The EGA's palette registers after a mode set: the codes of the 16 text
// colours, which the text mode shows too.
constexpr std::array<std::uint8_t, 16> kDefaultEgaPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The cursor's shape and the 16-colour modes' height at power-on.
constexpr std::uint16_t kPowerOnCursorShape = 0x0607;
constexpr int kPowerOnEgaHeight = 350;

// Everything the adapter shows, in one place, for the renderer and front-ends.
struct Display {
  VideoMode mode = VideoMode::Text;
  std::array<TextCell, kTextColumns * kTextRows> text{};
  int cursor_column = 0;  // 0-based
  int cursor_row = 0;
  std::uint16_t cursor_shape = kPowerOnCursorShape;
  // The VGA's colour registers take 6 bits per component.
  std::array<std::uint8_t, 768> colour_registers{};
  std::array<std::uint8_t, kVideoMemorySize> video_memory{};
  // The 16-colour modes: 640 pixels by ega_height, low 4 bits per pixel, and
  // 16 palette registers of 6-bit EGA colour codes.
  int ega_height = kPowerOnEgaHeight;
  std::array<std::uint8_t, kEgaWidth * kEgaMaxHeight> ega_pixels{};
  std::array<std::uint8_t, 16> ega_palette{};

  bool CursorVisible() const { return (cursor_shape & 0x2000) == 0 && mode == VideoMode::Text; }
};

// Text cells of all zeros, where a display's cells hold blanks by default: a
// display made of them and zeros, {.text = kZeroCells, .cursor_shape = 0,
// .ega_height = 0}, lies in zero-filled memory (bss), and the parts of modes
// never shown take none.
inline constexpr std::array<TextCell, kTextColumns* kTextRows> kZeroCells = [] {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  cells.fill(TextCell{0, 0});
  return cells;
}();

// The keyboard buffer: key codes in the order they were typed.
class KeyboardBuffer {
 public:
  bool Empty() const { return head_ == tail_; }
  bool Full() const { return (tail_ + 1) % codes_.size() == head_; }
  void Push(std::uint8_t code) {
    if (!Full()) {
      codes_[tail_] = code;
      tail_ = (tail_ + 1) % codes_.size();
    }
  }
  // An extended key: 0 then its scan code, kept together.
  void PushExtended(std::uint8_t scan_code) {
    if ((tail_ + 2) % codes_.size() != head_ && !Full()) {
      Push(0);
      Push(scan_code);
    }
  }
  std::uint8_t Pop() {
    std::uint8_t code = codes_[head_];
    head_ = (head_ + 1) % codes_.size();
    return code;
  }
  void Clear() { head_ = tail_ = 0; }

 private:
  std::array<std::uint8_t, 4096> codes_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

// A way of presenting the PC: a terminal, a window, or nothing (tests).
class Frontend {
 public:
  virtual ~Frontend() = default;
  // False when it cannot run here, with the reason in why.
  virtual bool Open(std::string& why) = 0;
  // Puts the host back as it was; final_words are shown after it (the report
  // of a run-time error), and the text screen may be left readable.
  virtual void Close(const Display& display, std::string_view final_words) = 0;
  // Whether the graphics kernel finds a VGA here.
  virtual bool HasVga() const { return true; }
  // Shows the display if it changed and moves typed keys into the buffer.
  // wait_ms 0 only polls (and may leave a display that changes often to a
  // later look); kShowNow shows it at once and waits for nothing; a positive
  // value waits at most that long for input; kWaitForKey waits until a key
  // has arrived.
  virtual void Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) = 0;
  // Shows the display if it changed and waits at most wait_ms (positive) for
  // input while a timed picture (an animation's frame) is on the screen. A
  // front-end that keeps a record of what it showed takes one of each frame.
  virtual void AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) { Pump(display, keys, wait_ms); }
  // Milliseconds since some fixed start.
  virtual std::int64_t Now() = 0;
  // The speaker: a square wave of hertz, or silence for 0.
  virtual void Speaker(int hertz) = 0;
  // After Close: why something it had to write could not be written; empty
  // when all was.
  virtual std::string_view CloseFailure() const { return {}; }
};

constexpr int kWaitForKey = -1;
// The look before a tone: the display shown as it is now, without waiting.
constexpr int kShowNow = -2;

// Thrown to end the program; caught where the program was started.
struct ProgramExit {
  int code = 0;
  std::string final_words;
  // The run ended because a scripted front-end ran out of keys.
  bool input_ended = false;
};

// Keeps reason as why the last file operation failed, for FileFailureReason.
void NoteFileFailure(std::string_view reason);
// Writes bytes as the whole of a new file under name in the directory in,
// made as text files are (the earlier file whole until it is replaced, its
// mode and owner kept); false, with the reason kept, when it cannot be, and
// the program goes on.
bool WriteWholeFile(std::string_view name, std::span<const std::uint8_t> bytes, const Directory& in);

// The display as it is now.
const Display& CurrentDisplay();
// Makes frontend the one the PC is presented through (not owned).
void AttachFrontend(Frontend* frontend);
Frontend* AttachedFrontend();
// Puts the whole machine back to its power-on state (tests).
void ResetMachine();
// Sets the memory the heap starts with (bytes).
void SetFreeMemory(std::int32_t bytes);
// Reads a number of bytes of free memory as RASTRON_FREE_MEMORY gives it:
// decimal digits, 0 to 2147483647. False, bytes untouched, for anything else.
bool ParseFreeMemory(std::string_view text, std::int32_t& bytes);

// Runs program on frontend: the machine reset, the front-end opened, the
// program's end caught and the front-end closed. Returns the exit code.
int RunProgram(Frontend& frontend, int (*program)());
// The same for a front-end that is already open.
int RunOpenedProgram(Frontend& frontend, int (*program)());

// The text screen as UTF-8, one line per row (for tests and front-ends).
std::string TextRowUtf8(const Display& display, int row);
// The text screen as plain text: the rows down to the last that is not blank,
// each without its trailing blanks and ended by a line feed; nothing at all
// for a blank screen.
std::string TextScreenPlain(const Display& display);
// Whether two displays show the same picture: the same mode and all that it
// shows, the cursor's blink phase apart.
bool SameDisplay(const Display& a, const Display& b);
// Copies into kept the display's mode and all that it shows in it (what
// SameDisplay compares), leaving the rest of kept as it was: a front-end's
// record of its last frame then touches only the memory of the modes shown.
void CopyShown(Display& kept, const Display& display);

}  // namespace rastron::pc
