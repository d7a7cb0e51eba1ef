// The headless front-end: keys from a script, a virtual clock, a log of the
// tones, and PNG snapshots of the display.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace rastron::pc {

// A tone the speaker sounded: its frequency, when it began and how long it
// lasted, on the virtual clock.
struct ToneRecord {
  int hertz = 0;
  std::int64_t start_ms = 0;
  std::int64_t duration_ms = 0;
  bool operator==(const ToneRecord&) const = default;
};

// The exit status of a run whose snapshot could not be written.
constexpr int kSnapshotFailureStatus = 1;

class HeadlessFrontend : public Frontend {
 public:
  bool Open(std::string& why) override;
  void Close(const Display& display, std::string_view final_words) override;
  bool HasVga() const override { return has_vga_; }
  void Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) override;
  void AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) override;
  std::int64_t Now() override { return clock_ms_; }
  void Speaker(int hertz) override;
  std::string_view CloseFailure() const override { return close_failure_; }

  // Keys handed over one at a time, each when the program waits for a key.
  void Script(std::string_view codes) { script_.insert(script_.end(), codes.begin(), codes.end()); }
  // Keys put into the keyboard buffer at the next look at the keyboard, as
  // if typed while the program was busy.
  void TypeAhead(std::string_view codes) { ahead_.insert(ahead_.end(), codes.begin(), codes.end()); }
  // Keys typed when the virtual clock reaches at_ms, while an animation plays
  // (a timed wait stops there) or at a key wait once the script is used up.
  // Scheduled in the order of their times.
  void TypeAt(std::int64_t at_ms, std::string_view codes) { timed_.push_back({at_ms, std::string(codes)}); }
  // How long showing each new frame of an animation takes on the virtual
  // clock, as on a slow terminal (0 by default).
  void SetFrameShowingMs(int ms) { frame_showing_ms_ = ms; }
  // Keys read from a stream (standard input) once the script is used up.
  void ScriptFrom(std::FILE* stream) { stream_ = stream; }
  void SetHasVga(bool has_vga) { has_vga_ = has_vga; }
  // Writes 0001.png, 0002.png, ... into directory each time a key is awaited,
  // and each time a new frame of an animation is shown.
  void SnapshotInto(std::string directory) { snapshot_directory_ = std::move(directory); }
  // Prints the text screen on standard output when the run ends.
  void PrintScreenAtEnd(bool print) { print_screen_ = print; }

  const std::vector<ToneRecord>& Tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  int KeyWaits() const { return key_waits_; }
  // Frames of an animation shown: the timed waits that began on a display
  // other than the one before.
  int FramesShown() const { return frames_shown_; }
  // The last run ended because the script was used up at a key wait.
  bool InputEnded() const { return input_ended_; }
  // What the program left to be shown after its end (a run-time error report).
  const std::string& FinalWords() const { return final_words_; }

 private:
  // Keys that a test types at a time of the virtual clock.
  struct TimedKeys {
    std::int64_t at_ms = 0;
    std::string codes;
  };

  bool NextScriptedCode(std::uint8_t& code);
  void PushScripted(KeyboardBuffer& keys, std::uint8_t code);
  bool TypeTimedKeys(KeyboardBuffer& keys, std::int64_t until_ms);
  void NoteFrame(const Display& display);
  void TakeSnapshot(const Display& display);

  std::deque<TimedKeys> timed_;
  // The display the last timed wait began on, and the clock when a key was
  // last handed over.
  std::unique_ptr<Display> last_frame_;
  std::int64_t last_key_ms_ = 0;
  int frames_shown_ = 0;
  int frame_showing_ms_ = 0;

  std::deque<std::uint8_t> script_;
  std::deque<std::uint8_t> ahead_;
  std::FILE* stream_ = nullptr;
  bool has_vga_ = true;
  bool print_screen_ = false;
  std::string snapshot_directory_;
  // The snapshot directory held open, and why a snapshot could not be written.
  Directory snapshots_in_;
  std::string snapshot_failure_;
  std::string final_words_;
  std::string close_failure_;
  std::int64_t clock_ms_ = 0;
  int tone_hertz_ = 0;
  std::int64_t tone_start_ = 0;
  std::vector<ToneRecord> tones_;
  int key_waits_ = 0;
  bool input_ended_ = false;
  int snapshots_ = 0;
};

}  // namespace rastron::pc
