// Sending a plot to a plotter: the simulated plotter gets every byte under
// XON/XOFF and under ESC . B, loses bytes without flow control, is asked for
// nothing it cannot take; the pens of each load are asked for on the
// controlling terminal, Escape there stops, a resumed send begins with the
// set-up, and a plotter that goes away is named with its load and byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/plotter_simulator.h"
#include "support/program_test.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The fast line of the tests: 23040 bytes a second, faster than the
// simulated pen empties its buffer.
constexpr const char* kBaud = "230400";

// Whether the plotter got exactly the bytes sent; where it did not, the
// first place they part.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& sent) {
  if (got == sent) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < sent.size() && got[at] == sent[at]) ++at;
  return ::testing::AssertionFailure() << "the plotter got " << got.size() << " bytes of " << sent.size()
                                       << ", the same up to byte " << at << ": '" << got.substr(at, 40) << "' for '"
                                       << sent.substr(at, 40) << "'";
}

// Reads what is left on the terminal after the program on it has ended,
// until the terminal says it is closed.
void DrainInto(int terminal, std::string& into) {
  char bytes[256];
  for (;;) {
    pollfd entry{terminal, POLLIN, 0};
    if (poll(&entry, 1, 1000) <= 0) return;
    const ssize_t count = read(terminal, bytes, sizeof bytes);
    if (count <= 0) return;
    into.append(bytes, static_cast<std::size_t>(count));
  }
}

class PlotSendTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::copy_file(fs::path(RASTRON_SOURCE_DIR) / "samples" / "SUNSET.GIF", directory_ / "SUNSET.GIF");
  }

  std::string Command(const std::vector<std::string>& arguments) const {
    std::string command = "cd '" + directory_.string() + "' && exec env -u RASTRON_PLOT_ORDER " + RASTRON_BINARY;
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    return command + " < /dev/null > .out 2> .err";
  }

  Outcome Collect(int raw) const {
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Slurp(directory_ / ".out");
    outcome.err = Slurp(directory_ / ".err");
    return outcome;
  }

  // A run with no controlling terminal.
  Outcome RunDetached(const std::vector<std::string>& arguments) const {
    return Collect(std::system(("setsid -w sh -c \"" + Command(arguments) + "\"").c_str()));
  }

  // A run whose controlling terminal is a pseudo-terminal of the test's: at
  // each question for pens the next of the answers is typed. The questions
  // seen are kept in terminal_.
  Outcome RunOnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& answers) {
    int terminal = -1;
    const std::string command = Command(arguments);
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    terminal_.clear();
    std::size_t answered = 0;
    int raw = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      pollfd entry{terminal, POLLIN, 0};
      if (poll(&entry, 1, 20) > 0) {
        char bytes[256];
        const ssize_t count = read(terminal, bytes, sizeof bytes);
        if (count > 0) terminal_.append(bytes, static_cast<std::size_t>(count));
      }
      std::size_t asked = 0;
      for (std::size_t at = terminal_.find("press Enter"); at != std::string::npos;
           at = terminal_.find("press Enter", at + 1))
        ++asked;
      if (asked > answered && answered < answers.size()) {
        [[maybe_unused]] ssize_t typed = write(terminal, answers[answered].data(), answers[answered].size());
        ++answered;
      }
      if (waitpid(child, &raw, WNOHANG) == child) {
        // What the program wrote last may still wait in the terminal.
        DrainInto(terminal, terminal_);
        break;
      }
      if (std::chrono::steady_clock::now() > give_up) {
        kill(child, SIGKILL);
        waitpid(child, &raw, 0);
        ADD_FAILURE() << "the run did not end; its terminal shows: " << terminal_;
        break;
      }
    }
    close(terminal);
    return Collect(raw);
  }

  std::string PlotFile(int load) const { return Slurp(directory_ / ("SUNSET.RX" + std::to_string(load))); }

  std::string terminal_;
};

TEST_F(PlotSendTest, FlowControlDeliversEveryByteAndNoFlowControlOverflows) {
  struct Case {
    const char* flow;
    bool whole;
  };
  for (const Case& c : {Case{"xonxoff", true}, Case{"query", true}, Case{"none", false}}) {
    SCOPED_TRACE(c.flow);
    PlotterSimulator plotter({});
    const Outcome outcome = RunDetached(
        {"--plot", "SUNSET.GIF", "--pens", "8", "--send", plotter.Device(), "--baud", kBaud, "--flow", c.flow});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string file = PlotFile(1);
    ASSERT_GT(file.size(), 10000u);
    if (c.whole) {
      EXPECT_EQ(plotter.Dropped(), 0u);
      EXPECT_TRUE(SameBytes(plotter.Received(), file));
    } else {
      EXPECT_GT(plotter.Dropped(), 0u);
      EXPECT_LT(plotter.Received().size(), file.size());
    }
    EXPECT_EQ(plotter.Queries() > 0, std::string(c.flow) == "query");
  }
}

TEST_F(PlotSendTest, EachLoadAfterTheFirstAsksForItsPensOnTheTerminal) {
  PlotterSimulator plotter({});
  const Outcome outcome =
      RunOnTerminal({"--plot", "SUNSET.GIF", "--pens", "2", "--send", plotter.Device(), "--baud", kBaud}, {"\r", "\r"});
  ASSERT_EQ(outcome.status, 0) << outcome.err << terminal_;
  EXPECT_EQ(terminal_.find("Load 1"), std::string::npos);
  EXPECT_NE(terminal_.find("Load 2 of 3, SUNSET.RX2: put in pen 1 Green, pen 2 Red, then press Enter (Escape stops)"),
            std::string::npos)
      << terminal_;
  EXPECT_NE(terminal_.find("Load 3 of 3, SUNSET.RX3: put in pen 1 Yellow, then press Enter"), std::string::npos);
  // The terminal follows the send from load to load.
  const std::size_t first =
      terminal_.find("Sending load 1 of 3, SUNSET.RX1, " + std::to_string(PlotFile(1).size()) + " bytes...");
  EXPECT_LT(first, terminal_.find("Load 2 of 3"));
  EXPECT_LT(terminal_.find("Load 3 of 3"), terminal_.find("Sending load 3 of 3"));
  EXPECT_NE(terminal_.find("The plot is sent."), std::string::npos);
  EXPECT_EQ(plotter.Dropped(), 0u);
  EXPECT_TRUE(SameBytes(plotter.Received(), PlotFile(1) + PlotFile(2) + PlotFile(3)));
}

TEST_F(PlotSendTest, EscapeStopsBeforeALoadAndTheResumedSendBeginsWithTheSetUp) {
  {
    PlotterSimulator plotter({});
    const Outcome stopped = RunOnTerminal(
        {"--plot", "SUNSET.GIF", "--pens", "2", "--send", plotter.Device(), "--baud", kBaud}, {"\r", "\x1b"});
    EXPECT_EQ(stopped.status, 8);
    EXPECT_EQ(stopped.err, "rastron: stopped before load 3 (SUNSET.RX3); --resume 3 sends the rest\n");
    EXPECT_TRUE(SameBytes(plotter.Received(), PlotFile(1) + PlotFile(2)));
  }
  {
    PlotterSimulator plotter({});
    const Outcome resumed = RunOnTerminal(
        {"--plot", "SUNSET.GIF", "--pens", "2", "--send", plotter.Device(), "--baud", kBaud, "--resume", "3"}, {"\r"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(terminal_.find("Load 3 of 3"), std::string::npos);
    EXPECT_TRUE(plotter.Received() == "IN;SC0,320,0,200;\r\n" + PlotFile(3));
  }
  {
    // Without a terminal to ask on, the send stops where the pens change.
    PlotterSimulator plotter({});
    const Outcome detached =
        RunDetached({"--plot", "SUNSET.GIF", "--pens", "2", "--send", plotter.Device(), "--baud", kBaud});
    EXPECT_EQ(detached.status, 8);
    EXPECT_EQ(detached.err,
              "rastron: load 2 (SUNSET.RX2) needs its pens, and there is no terminal to ask on; --resume 2 sends the "
              "rest\n");
    EXPECT_TRUE(SameBytes(plotter.Received(), PlotFile(1)));
  }
  const Outcome beyond = RunDetached({"--plot", "SUNSET.GIF", "--pens", "2", "--send", "/dev/null", "--resume", "4"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.err, "rastron: --resume 4: the plot has 3 loads\n");
}

TEST_F(PlotSendTest, APlotterThatGoesAwayIsNamedWithTheLoadAndTheByte) {
  PlotterSimulator::Settings settings;
  const std::string first = (RunDetached({"--plot", "SUNSET.GIF", "--pens", "4"}), PlotFile(1));
  settings.vanish_after = first.size() + 500;
  PlotterSimulator plotter(settings);
  const Outcome outcome =
      RunOnTerminal({"--plot", "SUNSET.GIF", "--pens", "4", "--send", plotter.Device(), "--baud", kBaud}, {"\r"});
  EXPECT_EQ(outcome.status, 7);
  EXPECT_TRUE(plotter.Vanished());
  const std::regex message("rastron: the plotter " + plotter.Device() +
                           " went away in load 2 \\(SUNSET\\.RX2\\) at byte ([0-9]+) of ([0-9]+): .+; --resume 2 sends "
                           "that load again\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(outcome.err, m, message)) << outcome.err;
  // What went before the plotter left has gone; a little may be on its way.
  EXPECT_GE(std::stoul(m[1]), 500u);
  EXPECT_LT(std::stoul(m[1]), 500u + 4096u);
  EXPECT_EQ(std::stoul(m[2]), PlotFile(2).size());

  std::ofstream(directory_ / "plain") << "x";
  struct Case {
    std::string device;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"missing", "rastron: cannot open the plotter missing: No such file or directory\n"},
           {"plain", "rastron: cannot open the plotter plain: not a serial or other character device\n"}}) {
    const Outcome refused = RunDetached({"--plot", "SUNSET.GIF", "--pens", "4", "--send", c.device});
    EXPECT_EQ(refused.status, 7);
    EXPECT_EQ(refused.err, c.message);
  }
}

}  // namespace
}  // namespace rastron::testing
