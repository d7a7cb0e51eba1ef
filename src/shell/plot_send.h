// Sending the plot files of a plot to a plotter on a serial line, load by
// load, with the pens of each load asked for on the controlling terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/serial.h"

namespace rastron {

// Exit statuses of a send that did not end (the plot files are written).
constexpr int kPlotterGone = 7;
constexpr int kSendStopped = 8;

// Where and how to send.
struct SendRequest {
  // The device, empty for no sending.
  std::string device;
  int baud = 9600;
  pc::FlowControl flow = pc::FlowControl::XonXoff;
  // The load to begin with, 1 for the first.
  int resume = 1;
};

// One plot file to send: where it is from the current directory, its name as
// messages show it, and the pens its load takes by slot.
struct LoadToSend {
  std::string path;
  std::string shown;
  std::string pens;
};

// Sends the loads from request.resume on, the first load's set-up line first
// when the send resumes; before each load but the first asks for its pens.
// Gives the exit status, with the message of a send that did not end.
int SendPlot(const SendRequest& request, const std::vector<LoadToSend>& loads, std::string& message);

}  // namespace rastron
