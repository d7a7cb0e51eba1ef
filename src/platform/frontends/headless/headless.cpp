// The headless front-end: scripted keys, a virtual clock, a tone log and
// snapshots.
#include "platform/frontends/headless/headless.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/render.h"

namespace rastron::pc {

bool HeadlessFrontend::Open(std::string& /*why*/) {
  input_ended_ = false;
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
    close_failure_ = std::string("the last screen could not be written to standard output: ") + std::strerror(errno);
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
  if (!NextScriptedCode(code)) {
    input_ended_ = true;
    throw ProgramExit{0, {}, true};
  }
  keys.Push(code);
  // An extended key arrives whole: its scan code follows the 0 at once.
  if (code == 0 && NextScriptedCode(code)) keys.Push(code);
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
  const bool opened = snapshots_in_.descriptor >= 0 || OpenDirectory(snapshots_in_, snapshot_directory_);
  if (opened && SavePng(image, name.data(), snapshots_in_)) return;
  snapshot_failure_ =
      "cannot write the snapshot " + snapshot_directory_ + "/" + name.data() + ": " + std::string(FileFailureReason());
  throw ProgramExit{kSnapshotFailureStatus, {}};
}

}  // namespace rastron::pc
