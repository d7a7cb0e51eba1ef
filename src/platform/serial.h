// A plotter on a serial line: the device set raw at its speed with its flow
// control, bytes sent at the line's pace, and a question asked on the
// controlling terminal.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace rastron::pc {

// How the sender learns that the plotter's buffer is full: XOFF and XON
// from the plotter, the RTS and CTS lines, asking the plotter for its free
// space (HP-GL's ESC . B), or not at all.
enum class FlowControl { XonXoff, RtsCts, Query, None };
// The name of each, as --flow takes it.
constexpr std::array<std::string_view, 4> kFlowControlNames{"xonxoff", "rtscts", "query", "none"};

// The speeds a serial line can be set to, in baud.
constexpr std::array<int, 11> kBaudRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

// An open serial device.
struct SerialPort {
  int descriptor = -1;
  FlowControl flow = FlowControl::XonXoff;
  // Bytes a second the line carries: ten bits to a byte.
  double bytes_per_second = 960;
  // The device is a terminal, whose line discipline stops its output on XOFF.
  bool terminal = false;
  // XOFF came and no XON since.
  bool held = false;
};

// Opens a serial device, or any character device, and sets a terminal raw
// at baud with the flow control; false, with the reason kept for
// SerialFailureReason, when it cannot.
bool OpenSerialPort(SerialPort& port, std::string_view device, int baud, FlowControl flow);
// Sends the bytes at the line's pace, as the flow control lets it; false
// when the device fails or goes away. sent tells how many bytes went.
bool SendToPort(SerialPort& port, std::span<const char> bytes, std::size_t& sent);
void CloseSerialPort(SerialPort& port);
// Why the last open or send failed.
std::string_view SerialFailureReason();

// What the answer to a question on the controlling terminal was.
enum class TerminalAnswer { Go, Stop, NoTerminal };
// Writes the question on the controlling terminal and waits for Enter (Go)
// or Escape (Stop, as is Ctrl-C); NoTerminal when the run has none.
TerminalAnswer AskOnControllingTerminal(std::string_view question);
// Writes a line on the controlling terminal, where the run has one.
void TellOnControllingTerminal(std::string_view line);

}  // namespace rastron::pc
