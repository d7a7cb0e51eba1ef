// Signals that reach a program while it writes a file: a watch on the
// directory sees its temporary file appear, stops the program there, and
// sends the signal while the file is unfinished.
#pragma once

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rastron::testing {

// The prefix of the name a file has while the program writes it.
inline constexpr std::string_view kUnfinishedPrefix = ".rastron-";

// The unfinished files in directory.
inline std::vector<std::string> UnfinishedFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kUnfinishedPrefix)) names.push_back(name);
  }
  return names;
}

// Whether the process is stopped (by SIGSTOP).
inline bool ProcessStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(") ");
  return after_name != std::string::npos && after_name + 2 < line.size() &&
         (line[after_name + 2] == 'T' || line[after_name + 2] == 't');
}

// Whether the process has ended (and only waits for its parent to notice).
inline bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t after_name = line.rfind(") ");
  return after_name != std::string::npos && after_name + 2 < line.size() && line[after_name + 2] == 'Z';
}

// Starts a shell command without waiting for it, with the ordinary
// scheduling whatever the caller's (a watch's real-time priority is not
// handed on); its pid, or -1.
inline pid_t SpawnShell(const std::string& command) {
  std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                            nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSCHEDULER);
  posix_spawnattr_setschedpolicy(&attributes, SCHED_OTHER);
  const sched_param ordinary{0};
  posix_spawnattr_setschedparam(&attributes, &ordinary);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "sh", nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

class TemporaryFileWatch {
 public:
  // Watches directory from now on. The watch and the programs it follows
  // share one processor, where the watch comes first: it stops a program
  // the moment its file appears.
  explicit TemporaryFileWatch(const std::filesystem::path& directory)
      : directory_(directory), descriptor_(inotify_init1(IN_CLOEXEC)) {
    sched_getaffinity(0, sizeof before_cpus_, &before_cpus_);
    sched_getparam(0, &before_param_);
    before_policy_ = sched_getscheduler(0);
    CPU_ZERO(&one_cpu_);
    CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one_cpu_);
    sched_setaffinity(0, sizeof one_cpu_, &one_cpu_);
    const sched_param first{1};
    sched_setscheduler(0, SCHED_FIFO, &first);
    // The renames part the creations, which the same name would otherwise
    // merge into one event.
    if (descriptor_ >= 0) inotify_add_watch(descriptor_, directory.c_str(), IN_CREATE | IN_MOVED_FROM);
  }
  ~TemporaryFileWatch() {
    if (descriptor_ >= 0) close(descriptor_);
    sched_setscheduler(0, before_policy_, &before_param_);
    sched_setaffinity(0, sizeof before_cpus_, &before_cpus_);
  }

  // Puts the program pid on the watch's processor, below the watch (a
  // program the watching process started would share its place otherwise).
  void Follow(pid_t pid) const {
    sched_setaffinity(pid, sizeof one_cpu_, &one_cpu_);
    const sched_param ordinary{0};
    sched_setscheduler(pid, SCHED_OTHER, &ordinary);
  }
  TemporaryFileWatch(const TemporaryFileWatch&) = delete;
  TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

  // Waits for the count-th unfinished file to appear, stops the program pid,
  // and, when a file is still unfinished, sends it signal_number; then lets
  // it go on. True when the signal reached it while a file was unfinished.
  bool SignalWhileWriting(pid_t pid, int count, int signal_number, int timeout_ms = 20000) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (int seen = 0; seen < count;) {
      pollfd ready{descriptor_, POLLIN, 0};
      if (descriptor_ < 0 || std::chrono::steady_clock::now() > give_up || ProcessEnded(pid)) return false;
      if (poll(&ready, 1, 10) <= 0) continue;
      alignas(inotify_event) std::array<char, 8192> events{};
      const ssize_t got = read(descriptor_, events.data(), events.size());
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
        if ((event->mask & IN_CREATE) != 0 && event->len > 0 &&
            std::string_view(event->name).starts_with(kUnfinishedPrefix))
          ++seen;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    kill(pid, SIGSTOP);
    for (int i = 0; i < 2000 && !ProcessStopped(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool unfinished = ProcessStopped(pid) && !UnfinishedFiles(directory_).empty();
    if (unfinished) kill(pid, signal_number);
    kill(pid, SIGCONT);
    return unfinished;
  }

 private:
  std::filesystem::path directory_;
  int descriptor_;
  cpu_set_t before_cpus_{};
  cpu_set_t one_cpu_{};
  sched_param before_param_{};
  int before_policy_ = SCHED_OTHER;
};

}  // namespace rastron::testing
