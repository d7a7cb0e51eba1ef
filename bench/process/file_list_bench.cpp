// The file list of a large directory: the program started headless in a
// directory of 1,000, 10,000 and 100,000 GIF files until its list is shown,
// beside `ls -1` listing the same directory, in turns; the medians of the
// runs and their ratio. Both outputs are checked once before the timing.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/processes.h"

namespace {

namespace fs = std::filesystem;
using rastron::bench::Cost;
using rastron::bench::Median;
using rastron::bench::RunProcess;

// Runs of each side at each size; the median counts.
constexpr int kRuns = 21;

// The name of file number k: numbered so that the first in sort order is known.
std::string NameOf(int k) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "P%06d.GIF", k);
  return name.data();
}

// A directory of count empty GIF files, made in a shuffled order.
void MakeDirectory(const fs::path& directory, int count) {
  fs::create_directories(directory);
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int k : order) std::ofstream(directory / NameOf(k));
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both sides list the directory: the program's list starts with the first
// names in sort order, and ls names every file.
bool OutputsHold(const std::string& program, const fs::path& directory, int count, const fs::path& output) {
  Cost ours = RunProcess({program}, {"RASTRON_FRONTEND=headless"}, directory, "/dev/null", output.string());
  std::string shown = FileText(output);
  bool ours_ok = ours.status == 0 && shown.find(NameOf(0)) != std::string::npos &&
                 shown.find(NameOf(79)) != std::string::npos && shown.find(NameOf(80)) == std::string::npos;
  Cost theirs = RunProcess({"ls", "-1"}, {}, directory, "/dev/null", output.string());
  std::string listed = FileText(output);
  bool theirs_ok = theirs.status == 0 && std::count(listed.begin(), listed.end(), '\n') == count;
  if (!ours_ok) std::printf("the program's list of %d files is not as expected\n", count);
  if (!theirs_ok) std::printf("ls -1 did not list %d files\n", count);
  return ours_ok && theirs_ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = std::string(argc > 1 ? argv[1] : RASTRON_BUILD_DIR) + "/rastron";
  fs::path work = fs::temp_directory_path() / ("rastron-file-list-bench-" + std::to_string(getpid()));
  std::printf("%-10s %12s %12s %8s\n", "files", "program ms", "ls -1 ms", "ratio");
  int status = 0;
  for (int count : {1000, 10000, 100000}) {
    fs::path directory = work / std::to_string(count);
    MakeDirectory(directory, count);
    if (!OutputsHold(program, directory, count, work / "output")) {
      status = 1;
      continue;
    }
    std::vector<double> ours, theirs;
    for (int run = 0; run < kRuns; ++run) {
      ours.push_back(RunProcess({program}, {"RASTRON_FRONTEND=headless"}, directory).wall_ms);
      theirs.push_back(RunProcess({"ls", "-1"}, {}, directory).wall_ms);
    }
    double a = Median(ours), b = Median(theirs);
    std::printf("%-10d %12.2f %12.2f %7.2fx  (ls time / program time; target: at least 1)\n", count, a, b, b / a);
    fs::remove_all(directory);
  }
  fs::remove_all(work);
  return status;
}
