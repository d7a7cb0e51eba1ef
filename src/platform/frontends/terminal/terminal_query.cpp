// The timed query of the terminal's graphics abilities and its answer, told
// apart from the keys typed meanwhile.
#include "platform/frontends/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

namespace rastron::pc {
namespace {

// A kitty graphics query for a one-pixel image (id 31): kitty answers "OK".
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The size of a character cell in pixels, answered as CSI 6 ; height ; width
// t, and of the text area, answered as CSI 4 ; height ; width t (a terminal
// may answer one and not the other).
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kAreaSizeQuery = "\x1b[14t";
// The value of colour 255, answered as OSC 4 ; 255 ; rgb:... by a terminal
// that has 256 colours (xterm does whatever TERM says).
constexpr std::string_view kColour255Query = "\x1b]4;255;?\x07";
// Primary device attributes, which every terminal answers, last: attribute 4
// means sixels.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

constexpr char kEscape = '\x1b';

// One control sequence at the start of bytes: its length (0 when it is not
// whole), and for a CSI sequence its private marker, numbers and final byte.
struct Sequence {
  std::size_t length = 0;
  bool cut = false;  // the bytes end inside it
  char kind = 0;     // '[' for CSI, '_' for APC, ']' for OSC
  char marker = 0;
  char final = 0;
  std::array<int, 16> params{};
  int count = 0;
};

// A CSI sequence: ESC [, an optional private marker, numbers split by
// semicolons, intermediate bytes, and a final byte.
Sequence ReadCsi(std::string_view bytes) {
  Sequence seq;
  seq.kind = '[';
  std::size_t at = 2;
  if (at < bytes.size() && (bytes[at] == '?' || bytes[at] == '>' || bytes[at] == '<' || bytes[at] == '=')) {
    seq.marker = bytes[at++];
  }
  int value = 0;
  bool digits = false;
  for (; at < bytes.size(); ++at) {
    char c = bytes[at];
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 99999);
      digits = true;
    } else if (c == ';' || (c >= 0x40 && c <= 0x7E)) {
      if (seq.count < static_cast<int>(seq.params.size()) && (digits || c == ';' || seq.count > 0)) {
        seq.params[static_cast<std::size_t>(seq.count++)] = value;
      }
      value = 0;
      digits = false;
      if (c != ';') {
        seq.final = c;
        seq.length = at + 1;
        return seq;
      }
    } else if (c < 0x20 || c > 0x3F) {
      // Not a CSI sequence after all (a control character or bad byte).
      return Sequence{};
    }
  }
  seq.cut = true;
  return seq;
}

// An APC string: ESC _ up to the string terminator ESC \.
Sequence ReadApc(std::string_view bytes) {
  Sequence seq;
  seq.kind = '_';
  std::size_t end = bytes.find("\x1b\\", 2);
  if (end == std::string_view::npos) {
    seq.cut = true;
  } else {
    seq.length = end + 2;
  }
  return seq;
}

// An OSC string: ESC ] up to BEL or the string terminator ESC \.
Sequence ReadOsc(std::string_view bytes) {
  Sequence seq;
  seq.kind = ']';
  std::size_t end = bytes.find_first_of("\x07\x1b", 2);
  if (end == std::string_view::npos || (bytes[end] == '\x1b' && end + 1 >= bytes.size())) {
    seq.cut = true;
  } else if (bytes[end] == '\x07') {
    seq.length = end + 1;
  } else if (bytes[end + 1] == '\\') {
    seq.length = end + 2;
  }
  return seq;
}

// Takes what one answer says into answer; false when the sequence answers
// nothing that was asked (a key such as an arrow).
bool TakeAnswer(const Sequence& seq, std::string_view text, TerminalAnswer& answer) {
  if (seq.kind == '_') {
    if (text.substr(0, 3) != "\x1b_G") return false;
    answer.kitty = answer.kitty || text.find("i=31;OK") != std::string_view::npos;
    return true;
  }
  if (seq.kind == ']') {
    if (text.substr(0, 8) != "\x1b]4;255;") return false;
    answer.colours_256 = true;
    return true;
  }
  const auto param = [&seq](int i) { return seq.params[static_cast<std::size_t>(i)]; };
  if (seq.marker == '?' && seq.final == 'c') {
    answer.answered = true;
    for (int i = 1; i < seq.count; ++i) answer.sixel = answer.sixel || param(i) == 4;
    return true;
  }
  if (seq.marker == 0 && seq.final == 't' && seq.count == 3 && (param(0) == 6 || param(0) == 4)) {
    if (param(1) > 0 && param(2) > 0) {
      (param(0) == 6 ? answer.cell_height : answer.area_height) = param(1);
      (param(0) == 6 ? answer.cell_width : answer.area_width) = param(2);
    }
    return true;
  }
  return false;
}

void KeepTyped(std::string_view bytes, TerminalAnswer& answer) {
  std::size_t room = answer.typed.size() - answer.typed_length;
  std::size_t n = std::min(room, bytes.size());
  std::copy_n(bytes.begin(), n, answer.typed.begin() + static_cast<std::ptrdiff_t>(answer.typed_length));
  answer.typed_length += n;
}

// The whole sequence that starts at bytes (an ESC), or one of length 0.
Sequence ReadSequence(std::string_view bytes) {
  if (bytes.size() < 2) return Sequence{};
  if (bytes[1] == '[') return ReadCsi(bytes);
  if (bytes[1] == '_') return ReadApc(bytes);
  if (bytes[1] == ']') return ReadOsc(bytes);
  return Sequence{};
}

}  // namespace

TerminalAnswer ParseTerminalAnswer(std::string_view bytes) {
  TerminalAnswer answer;
  std::size_t plain = 0;  // where the bytes not yet kept start
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != kEscape) {
      ++at;
      continue;
    }
    Sequence seq = ReadSequence(bytes.substr(at));
    if (seq.cut) {
      // An answer the time-out cut off: neither an answer nor keys.
      bytes = bytes.substr(0, at);
      break;
    }
    if (seq.length > 0 && TakeAnswer(seq, bytes.substr(at, seq.length), answer)) {
      KeepTyped(bytes.substr(plain, at - plain), answer);
      at += seq.length;
      plain = at;
    } else {
      // A typed Escape, or a key's own sequence: kept, whole.
      at += std::max<std::size_t>(seq.length, 1);
    }
  }
  KeepTyped(bytes.substr(plain), answer);
  return answer;
}

TerminalAnswer QueryTerminal(int in_fd, int out_fd, int timeout_ms) {
  termios normal{};
  if (tcgetattr(in_fd, &normal) != 0) return {};
  termios quiet = normal;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  // TCSANOW keeps whatever was typed before: it is read with the answer.
  tcsetattr(in_fd, TCSANOW, &quiet);
  std::string query;
  query += kKittyQuery;
  query += kCellSizeQuery;
  query += kAreaSizeQuery;
  query += kColour255Query;
  query += kDeviceAttributesQuery;
  if (write(out_fd, query.data(), query.size()) < 0) {
    tcsetattr(in_fd, TCSANOW, &normal);
    return {};
  }
  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ParseTerminalAnswer(bytes).answered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd in{in_fd, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 256> chunk{};
    ssize_t n = read(in_fd, chunk.data(), chunk.size());
    if (n > 0) bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  tcsetattr(in_fd, TCSANOW, &normal);
  return ParseTerminalAnswer(bytes);
}

}  // namespace rastron::pc
