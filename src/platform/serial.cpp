// The serial plotter: opening and setting the line, sending at its pace under
// its flow control, and the question on the controlling terminal.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace rastron::pc {
namespace {

using Clock = std::chrono::steady_clock;

// The characters a plotter stops and restarts the sender with.
constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;
// HP-GL's device-control question for the free space of the plotter's
// buffer; the plotter answers in decimal digits ended by a carriage return.
constexpr std::string_view kAskFreeSpace = "\x1b.B";
// Bytes of the room the plotter tells that are left unused, for what its
// count may leave out (the byte it is parsing, a terminator).
constexpr std::size_t kRoomReserve = 8;
// How long the plotter has to answer it.
constexpr int kAnswerMs = 2000;
// While its buffer has no room, the plotter is asked again after this long.
constexpr int kFullBufferMs = 10;
// The most bytes written at once: a UART's worth, so that little is on its
// way when the plotter says stop.
constexpr std::size_t kChunk = 32;
// How long the sender waits before it tries a line that took nothing again.
constexpr useconds_t kStoppedLineUs = 1000;
// How long one wait for the device lasts before the wait is taken up again.
constexpr int kWaitMs = 100;

// The reason of the last failure.
std::string FailureReason;

bool Fail(std::string reason) {
  FailureReason = std::move(reason);
  return false;
}

bool FailWithErrno(std::string_view what) { return Fail(std::string(what) + std::strerror(errno)); }

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B9600;
  }
}

// Raw bytes both ways at the speed; the line discipline itself stops the
// output on XOFF, or the lines RTS and CTS do.
bool SetLine(int descriptor, int baud, FlowControl flow) {
  termios line{};
  if (tcgetattr(descriptor, &line) != 0) return false;
  cfmakeraw(&line);
  line.c_cflag |= CLOCAL | CREAD;
  line.c_cflag &= ~CRTSCTS;
  line.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (flow == FlowControl::XonXoff) line.c_iflag |= IXON;
  if (flow == FlowControl::RtsCts) line.c_cflag |= CRTSCTS;
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  cfsetispeed(&line, SpeedOf(baud));
  cfsetospeed(&line, SpeedOf(baud));
  return tcsetattr(descriptor, TCSANOW, &line) == 0;
}

// Waits up to ms for the device to be readable or writable as asked; false
// when it has gone away. ready tells whether it became so.
bool WaitFor(const SerialPort& port, short events, int ms, bool& ready) {
  pollfd entry{port.descriptor, events, 0};
  const int result = poll(&entry, 1, ms);
  if (result < 0 && errno != EINTR) return FailWithErrno("");
  if (result > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Fail("the device went away");
  ready = result > 0 && (entry.revents & events) != 0;
  return true;
}

// Reads what the plotter has sent, noting XOFF and XON under that flow
// control and handing every other byte to take; false when the device has
// gone away.
template <typename Take>
bool ReadFromPlotter(SerialPort& port, Take take) {
  std::array<char, 64> bytes{};
  for (;;) {
    const ssize_t count = read(port.descriptor, bytes.data(), bytes.size());
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (count < 0) return FailWithErrno("");
    if (count == 0) return true;
    for (ssize_t i = 0; i < count; ++i) {
      const char c = bytes[static_cast<std::size_t>(i)];
      const bool flow_byte = port.flow == FlowControl::XonXoff && (c == kXoff || c == kXon);
      if (flow_byte) port.held = c == kXoff;
      if (!flow_byte) take(c);
    }
  }
}

// Writes some of the bytes once the device takes them; false when it fails.
bool WriteSome(SerialPort& port, std::span<const char> bytes, std::size_t& written) {
  written = 0;
  bool ready = false;
  if (!WaitFor(port, POLLOUT, kWaitMs, ready)) return false;
  if (!ready) return true;
  const ssize_t count = write(port.descriptor, bytes.data(), bytes.size());
  // A line stopped by XOFF takes nothing for a while.
  if (count < 0 && errno == EAGAIN) usleep(kStoppedLineUs);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (count < 0) return FailWithErrno("");
  written = static_cast<std::size_t>(count);
  return true;
}

bool WriteAll(SerialPort& port, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t written = 0;
    if (!WriteSome(port, {text.data() + at, text.size() - at}, written)) return false;
    at += written;
  }
  return true;
}

// Asks the plotter how many bytes its buffer has room for.
bool AskFreeSpace(SerialPort& port, std::size_t& free) {
  if (!WriteAll(port, kAskFreeSpace)) return false;
  std::string answer;
  bool ended = false;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(kAnswerMs);
  while (!ended) {
    if (Clock::now() >= give_up) return Fail("the plotter does not answer ESC . B");
    bool ready = false;
    if (!WaitFor(port, POLLIN, kWaitMs, ready)) return false;
    if (!ready) continue;
    if (!ReadFromPlotter(port, [&](char c) {
          if (c >= '0' && c <= '9' && answer.size() < 9) answer += c;
          if (c == '\r' && !answer.empty()) ended = true;
        }))
      return false;
  }
  const std::size_t told = std::stoul(answer);
  free = told > kRoomReserve ? told - kRoomReserve : 0;
  return true;
}

}  // namespace

bool OpenSerialPort(SerialPort& port, std::string_view device, int baud, FlowControl flow) {
  port = SerialPort{};
  port.flow = flow;
  port.bytes_per_second = baud / 10.0;
  const std::string name(device);
  const int descriptor = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return FailWithErrno("");
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISCHR(info.st_mode)) {
    close(descriptor);
    return Fail("not a serial or other character device");
  }
  port.descriptor = descriptor;
  port.terminal = isatty(descriptor) != 0;
  if (port.terminal && !SetLine(descriptor, baud, flow)) {
    const int error = errno;
    CloseSerialPort(port);
    errno = error;
    return FailWithErrno("cannot set the line: ");
  }
  return true;
}

bool SendToPort(SerialPort& port, std::span<const char> bytes, std::size_t& sent) {
  sent = 0;
  // When the line has carried what was written: the next bytes wait for it,
  // and a line that stood still gains no time to send faster after.
  Clock::time_point line_free = Clock::now();
  std::size_t room = port.flow == FlowControl::Query ? 0 : bytes.size();
  while (sent < bytes.size()) {
    if (port.terminal && port.flow == FlowControl::XonXoff && !ReadFromPlotter(port, [](char) {})) return false;
    if (port.flow == FlowControl::Query && room == 0) {
      if (!AskFreeSpace(port, room)) return false;
      if (room == 0) usleep(kFullBufferMs * 1000);
      continue;
    }
    if (port.held) {
      bool ready = false;
      if (!WaitFor(port, POLLIN, kWaitMs, ready)) return false;
      continue;
    }
    // Bytes go no faster than the line carries them.
    const Clock::time_point now = Clock::now();
    if (now < line_free) {
      usleep(static_cast<useconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(line_free - now).count()));
      continue;
    }
    const std::size_t count = std::min({kChunk, bytes.size() - sent, room});
    std::size_t written = 0;
    if (!WriteSome(port, bytes.subspan(sent, count), written)) return false;
    sent += written;
    room -= port.flow == FlowControl::Query ? written : 0;
    line_free = std::max(line_free, Clock::now()) + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(written / port.bytes_per_second));
  }
  return true;
}

void CloseSerialPort(SerialPort& port) {
  if (port.descriptor >= 0) close(port.descriptor);
  port.descriptor = -1;
}

std::string_view SerialFailureReason() { return FailureReason; }

void TellOnControllingTerminal(std::string_view line) {
  const int terminal = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  if (terminal < 0) return;
  const std::string text = std::string(line) + "\r\n";
  [[maybe_unused]] const ssize_t written = write(terminal, text.data(), text.size());
  close(terminal);
}

TerminalAnswer AskOnControllingTerminal(std::string_view question) {
  const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) return TerminalAnswer::NoTerminal;
  termios saved{};
  if (tcgetattr(terminal, &saved) != 0) {
    close(terminal);
    return TerminalAnswer::NoTerminal;
  }
  // One key at a time, not echoed; Ctrl-C is read as a key, not a signal,
  // so the terminal is always set back.
  termios keys = saved;
  keys.c_lflag &= ~(ICANON | ECHO | ISIG);
  keys.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(terminal, TCSAFLUSH, &keys);
  TerminalAnswer answer = TerminalAnswer::Stop;
  if (write(terminal, question.data(), question.size()) == static_cast<ssize_t>(question.size())) {
    for (;;) {
      char key = 0;
      const ssize_t count = read(terminal, &key, 1);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0 || key == '\x1b' || key == '\x03') break;
      if (key == '\r' || key == '\n') {
        answer = TerminalAnswer::Go;
        break;
      }
    }
  }
  tcsetattr(terminal, TCSAFLUSH, &saved);
  [[maybe_unused]] const ssize_t ended = write(terminal, "\r\n", 2);
  close(terminal);
  return answer;
}

}  // namespace rastron::pc
