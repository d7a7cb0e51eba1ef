// How the program finds its front-end modules and refuses one it cannot
// use: a message that names the module, the places searched or the reason
// (the loader's own words, or a table of another version), on the built
// program, a copy of it elsewhere, and RASTRON_MODULE_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/frontends/module_abi.h"
#include "support/binary_run.h"

namespace {

namespace fs = std::filesystem;
using rastron::testing::Outcome;
using rastron::testing::Slurp;

class ModuleLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rastron-modules-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = fs::path(pattern);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // Runs program asking for the terminal front-end, with settings (NAME=value
  // words), where there is no terminal: the streams are files, and setsid
  // leaves the program without a terminal of its own.
  Outcome Run(const fs::path& program, const std::string& settings) {
    std::string command = "cd '" + directory_.string() +
                          "' && setsid -w env -u RASTRON_MODULE_DIR RASTRON_FRONTEND=terminal " + settings + " '" +
                          program.string() + "' < /dev/null > .out 2> .err";
    int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Slurp(directory_ / ".out");
    outcome.err = Slurp(directory_ / ".err");
    return outcome;
  }

  // A copy of the built program in a bin directory of its own.
  fs::path CopiedProgram() {
    fs::create_directories(directory_ / "bin");
    fs::copy_file(RASTRON_BINARY, directory_ / "bin" / "rastron");
    return directory_ / "bin" / "rastron";
  }

  fs::path directory_;
};

// A copied program names the module it misses and both places it looked in.
TEST_F(ModuleLoadingTest, ACopiedProgramNamesTheMissingModuleAndThePlacesSearched) {
  Outcome outcome = Run(CopiedProgram(), "");
  EXPECT_EQ(outcome.status, 1);
  std::string root = directory_.string();
  EXPECT_EQ(outcome.err, "rastron: the module rastron-terminal.so is in none of the places searched (" + root +
                             "/lib/rastron/, " + root + "/bin/); RASTRON_MODULE_DIR=DIR looks in DIR instead\n");
}

// Pointed at the build's modules, the copy loads the terminal's module, which
// then says why it cannot open here.
TEST_F(ModuleLoadingTest, RastronModuleDirPointsACopiedProgramAtItsModules) {
  Outcome outcome = Run(CopiedProgram(), std::string("RASTRON_MODULE_DIR=") + RASTRON_BUILD_DIR);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "rastron: the terminal front-end needs a terminal: none is on standard input or output, nor is there "
            "/dev/tty\n");
}

// A module found but unusable is refused, with what was wrong with it.
TEST_F(ModuleLoadingTest, AModuleThatIsStaleOrBrokenIsRefusedWithItsNameAndWhy) {
  fs::create_directories(directory_ / "garbage");
  std::ofstream(directory_ / "garbage" / "rastron-terminal.so") << std::string(4096, '#');
  const std::string fake = std::string(RASTRON_FAKE_MODULE_DIR) + "/rastron-terminal.so";
  const std::string no_entry = std::string(RASTRON_NO_ENTRY_MODULE_DIR) + "/rastron-terminal.so";
  const std::size_t size = sizeof(rastron::pc::FrontendModule);
  const std::uint32_t version = rastron::pc::kModuleInterfaceVersion;
  const std::string garbage = (directory_ / "garbage" / "rastron-terminal.so").string();
  struct Case {
    std::string directory;
    std::string how;
    std::string message;
  };
  const Case cases[] = {
      {RASTRON_FAKE_MODULE_DIR, "older",
       "the module " + fake + " is older than this program (module interface " + std::to_string(version - 1) +
           ", the program's " + std::to_string(version) + "): install the two together"},
      {RASTRON_FAKE_MODULE_DIR, "newer",
       "the module " + fake + " is newer than this program (module interface " + std::to_string(version + 1) +
           ", the program's " + std::to_string(version) + "): install the two together"},
      {RASTRON_FAKE_MODULE_DIR, "short",
       "the module " + fake + " is broken: its table has " + std::to_string(size - sizeof(void*)) +
           " bytes where its version has " + std::to_string(size)},
      {RASTRON_FAKE_MODULE_DIR, "none", "the module " + fake + " is broken: it gives no table"},
      {RASTRON_NO_ENTRY_MODULE_DIR, "",
       "the module " + no_entry + " is not one of this program's: " + no_entry +
           ": undefined symbol: " + "rastron_module_entry"},
      {(directory_ / "garbage").string(), "",
       "cannot load the module " + garbage + ": " + garbage + ": invalid ELF header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how.empty() ? c.directory : c.how);
    Outcome outcome = Run(RASTRON_BINARY, "RASTRON_MODULE_DIR=" + c.directory + " RASTRON_FAKE_MODULE=" + c.how);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "rastron: " + c.message + "\n");
  }
}

}  // namespace
