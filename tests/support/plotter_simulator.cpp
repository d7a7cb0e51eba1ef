// The simulated plotter's loop: it empties its buffer as time passes, takes
// what the line brings, and tells the sender to stop and go on.
#include "support/plotter_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

namespace rastron::testing {
namespace {

constexpr char kXoff = 0x13;
constexpr char kXon = 0x11;
constexpr char kEscape = 0x1b;

}  // namespace

PlotterSimulator::PlotterSimulator(const Settings& settings) : settings_(settings) {
  std::array<char, 128> name{};
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  if (openpty(&master, &slave_, name.data(), &raw, nullptr) != 0) throw std::runtime_error("no pseudo-terminal");
  master_ = master;
  device_ = name.data();
  // The programs the tests start keep no copy of the line.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { Run(); });
}

PlotterSimulator::~PlotterSimulator() {
  stop_ = true;
  thread_.join();
  if (master_ >= 0) close(master_);
  close(slave_);
}

std::string PlotterSimulator::Received() {
  // What is still on the line arrives first: the line is empty and the loop
  // has gone round since.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::size_t round = rounds_;
    int waiting = 0;
    const bool line_empty = master_ < 0 || (ioctl(master_, FIONREAD, &waiting) == 0 && waiting == 0);
    if (line_empty) {
      while (rounds_ < round + 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
      break;
    }
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::yield();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void PlotterSimulator::Answer(const std::string& text) {
  if (master_ >= 0) [[maybe_unused]]
    ssize_t written = write(master_, text.data(), text.size());
}

// A byte off the line: part of ESC . B, or one for the buffer, which loses
// it when full.
void PlotterSimulator::Take(char c) {
  if (escape_ > 0 || c == kEscape) {
    ++escape_;
    // ESC, ".", then the instruction's letter: only B is asked here.
    if (escape_ == 3) {
      escape_ = 0;
      if (c == 'B') {
        ++queries_;
        Answer(std::to_string(settings_.buffer - static_cast<std::size_t>(fill_ + 0.999)) + "\r");
      }
    }
    return;
  }
  if (fill_ + 1 > static_cast<double>(settings_.buffer)) {
    ++dropped_;
    return;
  }
  fill_ += 1;
  most_held_ = std::max<std::size_t>(most_held_, static_cast<std::size_t>(fill_));
  std::lock_guard<std::mutex> lock(mutex_);
  received_ += c;
}

// XOFF once the buffer is filled to its mark, XON once it has emptied to
// the other.
void PlotterSimulator::TellSender() {
  if (master_ < 0 || !settings_.send_xoff) return;
  if (!stopped_sender_ && fill_ >= static_cast<double>(settings_.xoff_at)) {
    Answer(std::string(1, kXoff));
    stopped_sender_ = true;
  } else if (stopped_sender_ && fill_ <= static_cast<double>(settings_.xon_at)) {
    Answer(std::string(1, kXon));
    stopped_sender_ = false;
  }
}

void PlotterSimulator::Run() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (!stop_) {
    if (master_ < 0) {
      usleep(1000);
      continue;
    }
    pollfd entry{master_, POLLIN, 0};
    poll(&entry, 1, 1);
    const Clock::time_point now = Clock::now();
    fill_ = std::max(0.0, fill_ - std::chrono::duration<double>(now - last).count() * settings_.drain_per_second);
    last = now;
    std::array<char, 256> bytes{};
    ssize_t count = 0;
    while (master_ >= 0 && (count = read(master_, bytes.data(), bytes.size())) > 0) {
      for (ssize_t i = 0; i < count && master_ >= 0; ++i) {
        Take(bytes[static_cast<std::size_t>(i)]);
        TellSender();
        if (settings_.vanish_after > 0 && ++arrived_ >= settings_.vanish_after) {
          close(master_);
          master_ = -1;
          vanished_ = true;
        }
      }
    }
    TellSender();
    ++rounds_;
  }
}

}  // namespace rastron::testing
