// Standard error kept quiet while SDL's libraries are at work, on the main
// thread and on the speaker's, however the two overlap.
#include "platform/frontends/window/quiet_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/binary_run.h"

namespace rastron::pc {
namespace {

namespace fs = std::filesystem;

void Say(const char* text) { ASSERT_GT(write(STDERR_FILENO, text, std::char_traits<char>::length(text)), 0); }

TEST(QuietStandardErrorTest, TheLastGuardGoneGivesStandardErrorBackWhicheverEndsFirst) {
  struct Case {
    const char* name;
    bool first_ends_first;
  };
  const Case kCases[] = {{"the first ends first", true}, {"the second ends first", false}};
  const fs::path file = fs::temp_directory_path() / ("rastron-quiet-" + std::to_string(getpid()));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Standard error into a file of the test's own meanwhile.
    int real = dup(STDERR_FILENO);
    int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(into, 0);
    dup2(into, STDERR_FILENO);
    close(into);
    Say("before ");
    {
      std::optional<QuietStandardError> first(std::in_place);
      std::optional<QuietStandardError> second;
      // The second begins on a thread of its own, as the speaker's does.
      std::thread([&] { second.emplace(); }).join();
      Say("library ");
      if (c.first_ends_first) {
        first.reset();
        Say("library ");
        std::thread([&] { second.reset(); }).join();
      } else {
        std::thread([&] { second.reset(); }).join();
        Say("library ");
        first.reset();
      }
    }
    Say("after");
    dup2(real, STDERR_FILENO);
    close(real);
    EXPECT_EQ(testing::Slurp(file), "before after");
  }
  fs::remove(file);
}

}  // namespace
}  // namespace rastron::pc
