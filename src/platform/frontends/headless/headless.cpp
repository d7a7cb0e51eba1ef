// The headless front-end: scripted keys, a virtual clock, a tone log and
// snapshots.
#include "platform/frontends/headless/headless.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/render.h"

namespace rastron::pc {

bool HeadlessFrontend::Open(std::string& why) {
  input_ended_ = false;
  // The snapshot directory is held from the start, found from the directory
  // the program was started in: a change of directory in the program does
  // not move where the snapshots go.
  if (!snapshot_directory_.empty() && !OpenDirectory(snapshots_in_, snapshot_directory_, StartDirectory())) {
    why = "cannot write snapshots into " + snapshot_directory_ + ": " + std::string(FileFailureReason());
    return false;
  }
  return true;
}

void HeadlessFrontend::Close(const Display& display, std::string_view final_words) {
  final_words_ = final_words;
  close_failure_ = snapshot_failure_;
  snapshot_failure_.clear();
  pc::Close(snapshots_in_);
  if (print_screen_ && display.mode == VideoMode::Text) std::fputs(TextScreenPlain(display).c_str(), stdout);
  if (print_screen_ && !final_words.empty()) std::fwrite(final_words.data(), 1, final_words.size(), stdout);
  if (print_screen_ && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && close_failure_.empty()) {
    close_failure_ = std::string("cannot write the last screen to standard output: ") + std::strerror(errno);
  }
}

bool HeadlessFrontend::NextScriptedCode(std::uint8_t& code) {
  if (!script_.empty()) {
    code = script_.front();
    script_.pop_front();
    return true;
  }
  if (stream_ == nullptr) return false;
  int c = std::fgetc(stream_);
  if (c == EOF) return false;
  code = static_cast<std::uint8_t>(c);
  return true;
}

void HeadlessFrontend::PushScripted(KeyboardBuffer& keys, std::uint8_t code) {
  keys.Push(code);
  // An extended key arrives whole: its scan code follows the 0 at once.
  if (code == 0 && NextScriptedCode(code)) keys.Push(code);
  last_key_ms_ = clock_ms_;
}

// Types the first keys scheduled at or before until_ms, the clock moved on
// to their time; false when none are.
bool HeadlessFrontend::TypeTimedKeys(KeyboardBuffer& keys, std::int64_t until_ms) {
  if (timed_.empty() || timed_.front().at_ms > until_ms) return false;
  clock_ms_ = std::max(clock_ms_, timed_.front().at_ms);
  for (char code : timed_.front().codes) keys.Push(static_cast<std::uint8_t>(code));
  timed_.pop_front();
  last_key_ms_ = clock_ms_;
  return true;
}

void HeadlessFrontend::Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) {
  while (!ahead_.empty()) {
    keys.Push(ahead_.front());
    ahead_.pop_front();
  }
  if (wait_ms > 0) clock_ms_ += wait_ms;
  if (wait_ms != kWaitForKey || !keys.Empty()) return;
  ++key_waits_;
  TakeSnapshot(display);
  std::uint8_t code = 0;
  if (NextScriptedCode(code)) {
    PushScripted(keys, code);
  } else if (!TypeTimedKeys(keys, INT64_MAX)) {
    input_ended_ = true;
    throw ProgramExit{0, {}, true};
  }
}

// A timed wait while an animation plays: keys scheduled within it arrive at
// their time; otherwise the wait runs to its end, where the script's next
// key, if any, is typed. With no keys left at all, a run that has played for
// ten minutes of its clock since the last key ends as if its input ended.
void HeadlessFrontend::AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) {
  constexpr std::int64_t kUnattendedPlayMs = 10 * 60 * 1000;
  while (!ahead_.empty()) {
    keys.Push(ahead_.front());
    ahead_.pop_front();
  }
  if (!keys.Empty()) return;
  NoteFrame(display);
  if (TypeTimedKeys(keys, clock_ms_ + wait_ms)) return;
  clock_ms_ += wait_ms;
  std::uint8_t code = 0;
  if (NextScriptedCode(code)) {
    PushScripted(keys, code);
  } else if (timed_.empty() && clock_ms_ - last_key_ms_ > kUnattendedPlayMs) {
    input_ended_ = true;
    throw ProgramExit{0, {}, true};
  }
}

// Counts and snapshots a frame the first time a timed wait begins on it.
void HeadlessFrontend::NoteFrame(const Display& display) {
  if (last_frame_ != nullptr && SameDisplay(*last_frame_, display)) return;
  if (last_frame_ == nullptr) last_frame_ = std::make_unique<Display>();
  CopyShown(*last_frame_, display);
  ++frames_shown_;
  clock_ms_ += frame_showing_ms_;
  TakeSnapshot(display);
}

void HeadlessFrontend::Speaker(int hertz) {
  if (tone_hertz_ != 0) tones_.push_back(ToneRecord{tone_hertz_, tone_start_, clock_ms_ - tone_start_});
  tone_hertz_ = hertz;
  tone_start_ = clock_ms_;
}

// A snapshot that cannot be written ends the run: a script that looks at
// the snapshots would otherwise go on without them.
void HeadlessFrontend::TakeSnapshot(const Display& display) {
  if (snapshot_directory_.empty()) return;
  static Image image;
  RenderDisplay(display, image);
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "%04d.png", ++snapshots_);
  const bool opened =
      snapshots_in_.descriptor >= 0 || OpenDirectory(snapshots_in_, snapshot_directory_, StartDirectory());
  if (opened && SavePng(image, name.data(), snapshots_in_)) return;
  snapshot_failure_ =
      "cannot write the snapshot " + snapshot_directory_ + "/" + name.data() + ": " + std::string(FileFailureReason());
  throw ProgramExit{kSnapshotFailureStatus, {}};
}

}  // namespace rastron::pc
