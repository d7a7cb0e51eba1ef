// A pen plotter on a serial line, simulated on a pseudo-terminal: a buffer of
// a set size that the pen empties at a set rate, bytes lost when it
// overflows, XOFF and XON at its thresholds, answers to ESC . B, and a record
// of every byte that reached the buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace rastron::testing {

class PlotterSimulator {
 public:
  struct Settings {
    // Bytes the buffer holds.
    std::size_t buffer = 8192;
    // Bytes a second the pen takes from the buffer.
    double drain_per_second = 8000;
    // XOFF is sent when the buffer holds this many bytes, XON when it is down
    // to the second; no XOFF at all when send_xoff is false. The room above
    // the first takes what is on its way when the sender stops.
    std::size_t xoff_at = 1024;
    std::size_t xon_at = 512;
    bool send_xoff = true;
    // The plotter goes away (its line is closed) once this many bytes have
    // come, 0 for never.
    std::size_t vanish_after = 0;
  };

  explicit PlotterSimulator(const Settings& settings);
  ~PlotterSimulator();
  PlotterSimulator(const PlotterSimulator&) = delete;
  PlotterSimulator& operator=(const PlotterSimulator&) = delete;

  // The device to send to.
  const std::string& Device() const { return device_; }
  // What reached the buffer, in order, once the line has brought all it
  // carries; what was lost; how often ESC . B was asked; whether the line
  // was closed.
  std::string Received();
  std::size_t Dropped() const { return dropped_; }
  std::size_t Queries() const { return queries_; }
  std::size_t MostHeld() const { return most_held_; }
  bool Vanished() const { return vanished_; }

 private:
  void Run();
  void Take(char c);
  void Answer(const std::string& text);
  void TellSender();

  Settings settings_;
  // The plotter's end of the line, -1 once it has gone away.
  std::atomic<int> master_{-1};
  int slave_ = -1;
  std::string device_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::size_t arrived_ = 0;
  std::atomic<std::size_t> dropped_{0};
  std::atomic<std::size_t> queries_{0};
  std::atomic<std::size_t> most_held_{0};
  std::atomic<bool> vanished_{false};
  // Times the loop has gone round.
  std::atomic<std::size_t> rounds_{0};
  double fill_ = 0;
  bool stopped_sender_ = false;
  // 0 outside a device-control sequence, else the bytes of it seen so far.
  int escape_ = 0;
};

}  // namespace rastron::testing
