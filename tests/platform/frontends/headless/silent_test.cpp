// The silent front-end: waits that end, scripted keys, and the run's end when
// the keys run out.
#include "platform/frontends/headless/silent.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc.h"
#include "shell/main_loop.h"
#include "support/program_test.h"

namespace rastron::pc {
namespace {

// What the programs below saw.
std::string KeysRead;
std::int64_t ClockAfterWait = 0;

int WaitThenEnd() {
  std::int64_t before = AttachedFrontend()->Now();
  Wait(2000);
  ClockAfterWait = AttachedFrontend()->Now() - before;
  return 7;
}

int ReadKeysForever() {
  for (;;) {
    KeysRead += static_cast<char>(ReadKey());
    if (KeysRead.back() == '\0') KeysRead += KeyAvailable() ? "+" : "-";
  }
}

TEST(SilentFrontend, AWaitEndsAtOnceOnItsVirtualClock) {
  SilentFrontend frontend;
  EXPECT_EQ(RunOpenedProgram(frontend, WaitThenEnd), 7);
  EXPECT_GE(ClockAfterWait, 2000);
  EXPECT_LE(ClockAfterWait, 2003);
}

TEST(SilentFrontend, KeysComeFromTheScriptAndTheRunEndsWhenTheyRunOut) {
  SilentFrontend frontend;
  const std::string script = std::string("ab") + '\0' + 'H' + 'c';
  frontend.Script(script);
  KeysRead.clear();
  EXPECT_EQ(RunOpenedProgram(frontend, ReadKeysForever), 0);
  // The scan code of an extended key is waiting as soon as its 0 is read.
  EXPECT_EQ(KeysRead, std::string("ab") + '\0' + "+Hc");
}

class SilentProgramTest : public rastron::testing::ProgramTest {};

// The message about a file that is not a GIF stays for 2000 ms: on the silent
// front-end the program goes on to the list and ends there with the script.
TEST_F(SilentProgramTest, TheWholeProgramGetsPastATimedMessage) {
  WriteFile("BAD.GIF", {'P', 'N', 'G', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0});
  SilentFrontend frontend;
  frontend.Script("\r");
  EXPECT_EQ(RunOpenedProgram(frontend, RastronMain), 0);
  EXPECT_NE(TextRowUtf8(CurrentDisplay(), 2).find("BAD.GIF"), std::string::npos);
}

TEST_F(SilentProgramTest, WithoutAVgaTheProgramSaysSoAndEnds) {
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0,    0,    0, 63, 63,
                                   63,  ',', 0,   0,   0,   0,   2, 0, 2, 0, 0,    2, 2, 0x44, 0x01, 0, ';'};
  WriteFile("A.GIF", gif);
  SilentFrontend frontend;
  frontend.SetHasVga(false);
  frontend.Script("\r ");
  EXPECT_EQ(RunOpenedProgram(frontend, RastronMain), 1);
}

}  // namespace
}  // namespace rastron::pc
