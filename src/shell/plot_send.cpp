// The plot sent to a plotter: each load after a question for its pens, its
// bytes written to the device as its flow control lets them.
#include "shell/plot_send.h"

#include <fstream>
#include <sstream>

#include "platform/cp437.h"

namespace rastron {
namespace {

std::string Slurped(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first line of the first file, with its line end: the plotter's set-up.
std::string SetUpLine(const LoadToSend& first) {
  const std::string bytes = Slurped(first.path);
  const std::size_t end = bytes.find('\n');
  return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
}

std::string LoadNamed(int load, const LoadToSend& file) {
  return "load " + std::to_string(load) + " (" + pc::WithoutControls(file.shown) + ")";
}

// Asks for the pens of a load; 0 to go on, or the status of a stop.
int AskForPens(int load, int loads, const LoadToSend& file, std::string& message) {
  const std::string question = "Load " + std::to_string(load) + " of " + std::to_string(loads) + ", " +
                               pc::WithoutControls(file.shown) + ": put in " + file.pens +
                               ", then press Enter (Escape stops) ";
  switch (pc::AskOnControllingTerminal(question)) {
    case pc::TerminalAnswer::Go: return 0;
    case pc::TerminalAnswer::Stop:
      message = "stopped before " + LoadNamed(load, file) + "; --resume " + std::to_string(load) + " sends the rest";
      return kSendStopped;
    case pc::TerminalAnswer::NoTerminal:
      message = LoadNamed(load, file) + " needs its pens, and there is no terminal to ask on; --resume " +
                std::to_string(load) + " sends the rest";
      return kSendStopped;
  }
  return kSendStopped;
}

// Sends bytes as part of a load; 0, or the status of a device gone away.
int SendBytes(pc::SerialPort& port, const std::string& bytes, int load, const LoadToSend& file,
              const std::string& device, std::string& message) {
  std::size_t sent = 0;
  if (pc::SendToPort(port, bytes, sent)) return 0;
  message = "the plotter " + device + " went away in " + LoadNamed(load, file) + " at byte " + std::to_string(sent) +
            " of " + std::to_string(bytes.size()) + ": " + std::string(pc::SerialFailureReason()) + "; --resume " +
            std::to_string(load) + " sends that load again";
  return kPlotterGone;
}

}  // namespace

int SendPlot(const SendRequest& request, const std::vector<LoadToSend>& loads, std::string& message) {
  const int count = static_cast<int>(loads.size());
  if (request.resume > count) {
    message = "--resume " + std::to_string(request.resume) + ": the plot has " + std::to_string(count) +
              (count == 1 ? " load" : " loads");
    return 2;
  }
  pc::SerialPort port;
  if (!pc::OpenSerialPort(port, request.device, request.baud, request.flow)) {
    message = "cannot open the plotter " + request.device + ": " + std::string(pc::SerialFailureReason());
    return kPlotterGone;
  }
  int status = 0;
  // A plotter reset since the first load draws at the right scale again.
  if (request.resume > 1)
    status = SendBytes(port, SetUpLine(loads.front()), request.resume, loads.front(), request.device, message);
  for (int load = request.resume; status == 0 && load <= count; ++load) {
    const LoadToSend& file = loads[static_cast<std::size_t>(load - 1)];
    if (load > 1) status = AskForPens(load, count, file, message);
    if (status != 0) break;
    const std::string bytes = Slurped(file.path);
    pc::TellOnControllingTerminal("Sending load " + std::to_string(load) + " of " + std::to_string(count) + ", " +
                                  pc::WithoutControls(file.shown) + ", " + std::to_string(bytes.size()) + " bytes...");
    status = SendBytes(port, bytes, load, file, request.device, message);
  }
  if (status == 0) pc::TellOnControllingTerminal("The plot is sent.");
  pc::CloseSerialPort(port);
  return status;
}

}  // namespace rastron
