// The timed query of the terminal's graphics abilities and its answer.
#include "platform/frontends/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

namespace rastron::pc {
namespace {

// A kitty graphics query for a one-pixel image (id 31): kitty answers "OK".
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The size of a character cell in pixels: answered as CSI 6 ; height ; width t.
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
// Primary device attributes, which every terminal answers, last: attribute 4
// means sixels.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The numbers of a CSI answer from after its introducer up to final.
bool ReadParameters(std::string_view bytes, std::string_view introducer, char final, std::array<int, 16>& params,
                    int& count) {
  std::size_t at = bytes.find(introducer);
  if (at == std::string_view::npos) return false;
  count = 0;
  int value = 0;
  for (std::size_t i = at + introducer.size(); i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else if (c == ';' || c == final) {
      if (count < static_cast<int>(params.size())) params[static_cast<std::size_t>(count++)] = value;
      value = 0;
      if (c == final) return true;
    } else {
      return false;
    }
  }
  return false;
}

bool AnswerComplete(std::string_view bytes) {
  std::size_t at = bytes.find("\x1b[?");
  return at != std::string_view::npos && bytes.find('c', at) != std::string_view::npos;
}

}  // namespace

TerminalAnswer ParseTerminalAnswer(std::string_view bytes) {
  TerminalAnswer answer;
  answer.kitty = bytes.find("\x1b_Gi=31;OK") != std::string_view::npos;
  std::array<int, 16> params{};
  int count = 0;
  if (ReadParameters(bytes, "\x1b[?", 'c', params, count)) {
    answer.answered = true;
    for (int i = 1; i < count; ++i) answer.sixel = answer.sixel || params[static_cast<std::size_t>(i)] == 4;
  }
  if (ReadParameters(bytes, "\x1b[6;", 't', params, count) && count == 2 && params[0] > 0 && params[1] > 0) {
    answer.cell_height = params[0];
    answer.cell_width = params[1];
  }
  return answer;
}

TerminalAnswer QueryTerminal(int in_fd, int out_fd, int timeout_ms) {
  termios normal{};
  if (tcgetattr(in_fd, &normal) != 0) return {};
  termios quiet = normal;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(in_fd, TCSANOW, &quiet);
  std::string query;
  query += kKittyQuery;
  query += kCellSizeQuery;
  query += kDeviceAttributesQuery;
  if (write(out_fd, query.data(), query.size()) < 0) {
    tcsetattr(in_fd, TCSANOW, &normal);
    return {};
  }
  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!AnswerComplete(bytes)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd in{in_fd, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 256> chunk{};
    ssize_t n = read(in_fd, chunk.data(), chunk.size());
    if (n > 0) bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  // Late answers must not be taken for keys.
  tcsetattr(in_fd, TCSAFLUSH, &normal);
  return ParseTerminalAnswer(bytes);
}

}  // namespace rastron::pc
