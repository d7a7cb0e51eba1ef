// The program as a shell runs it: its arguments, its options, its checked
// settings and its exit statuses, the built binary run headless with its keys
// on standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/gif_builder.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// Quotes text for the shell.
std::string Quoted(const std::string& text) {
  // Inside single quotes the shell takes every character as it stands except the quote itself, so
  // a quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  // An empty text becomes '' and still reaches the program as an argument.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Each test has a directory of its own, fills it with pictures, and calls Run, which goes through
// the shell and hands back exit status, standard output and standard error for the test to
// compare.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rastron-cli-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's in the string's own buffer, so directory_
    // can be set from pattern only after the call. The directory is open to its owner alone.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a directory that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // Runs the binary in the temporary directory with the settings (NAME=value
  // words) and arguments given, keys on standard input, output to `to`
  // (standard output by default: a file the test reads).
  Outcome Run(const std::vector<std::string>& arguments, const std::string& settings = "RASTRON_FRONTEND=headless",
              const std::string& keys = "", const std::string& to = "") {
    // Keys go through a file, so control bytes such as Escape need no quoting. The unnamed stream
    // closes at the end of this statement, which puts the bytes on disk before the shell starts.
    // Without keys the file is empty and the program meets the end of input at its first read.
    std::ofstream(directory_ / ".keys", std::ios::binary) << keys;
    // The -u options drop what the tester's own environment may hold, and the settings come after
    // them so that they count. The settings are not quoted: the shell splits them into words, so a
    // value must hold no space, and they may end in a command such as "setsid -w env", which env
    // then runs with the binary as its argument.
    std::string command = "cd " + Quoted(directory_.string()) + " && env -u RASTRON_FREE_MEMORY -u RASTRON_SNAPSHOT " +
                          "-u RASTRON_GRAPHICS -u RASTRON_FRONTEND " + settings + " " + RASTRON_BINARY;
    // Arguments, unlike settings, are quoted one by one, so spaces, control characters and empty
    // texts arrive unchanged.
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < .keys > " + (to.empty() ? std::string(".out") : to) + " 2> .err";
    Outcome outcome;
    int raw = std::system(command.c_str());
    // system() gives a wait status, not an exit code. An end that was not a normal exit becomes
    // -1, which no exit status can equal.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Slurp(directory_ / ".out");
    outcome.err = Slurp(directory_ / ".err");
    // A run with `to` set creates no .out, so one left here would be read as that run's output.
    // Removing a file that is not there is no error.
    fs::remove(directory_ / ".out");
    return outcome;
  }

  // Writes a GIF of 8 by 4 pixels in white, red, green and black to a path taken from the test's
  // directory. A parent directory in the path, such as pics, must exist already.
  void WritePicture(const fs::path& path) const {
    GifPicture picture;
    picture.width = 8;
    picture.height = 4;
    picture.bits_per_pixel = 2;
    picture.colours = {255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0};
    // Eight pixels a row is twice the four colours, so each row reads 0 1 2 3 0 1 2 3 and the
    // picture is vertical stripes.
    for (int i = 0; i < 32; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(i % 4));
    std::vector<std::uint8_t> bytes = BuildGif(picture);
    std::ofstream(directory_ / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The first line of text.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  // Set by SetUp and removed by TearDown. Run changes to it first, so relative names in arguments
  // and settings start here.
  fs::path directory_;
};

TEST_F(CommandLineTest, HelpAndVersionPrintOnStandardOutputAndTakeNoScreen) {
  // The terminal front end is asked for on purpose: had the program started it before looking at
  // its arguments, escape sequences would show up in the output.
  Outcome help = Run({"--help"}, "RASTRON_FRONTEND=terminal");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(FirstLine(help.out), "Usage: rastron [OPTION] [DIR | FILE]");
  for (const char* word : {"--help", "--version", "RASTRON_FRONTEND", "RASTRON_GRAPHICS", "iterm2",
                           "RASTRON_FREE_MEMORY", "RASTRON_SNAPSHOT"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);  // no screen was drawn
  EXPECT_EQ(help.err, "");

  Outcome version = Run({"--version"}, "RASTRON_FRONTEND=terminal");
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, so nothing may be printed besides this line. RASTRON_VERSION has
  // to be a string literal, as it is joined to its neighbours when compiled.
  EXPECT_EQ(version.out, "rastron " RASTRON_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineTest, BadArgumentsAndSettingsEndWithOneLineAndStatusTwoBeforeAnyScreen) {
  WritePicture("A.GIF");
  fs::create_directory(directory_ / "shots");
  // A regular file, for the case that gives it as the snapshot directory.
  std::ofstream(directory_ / "plain") << "x";
  ASSERT_EQ(mkfifo((directory_ / "pipe").c_str(), 0600), 0);
  // The link itself exists but its target is never made, so the program has to follow the link to
  // find that there is no file.
  fs::create_symlink("gone.gif", directory_ / "dangling.gif");
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
    std::string names;  // what the line must name
  };
  // The last text of a case needs to be only a part of the line. 2147483648 is one more than a
  // signed 32-bit number holds. The literal with \x9b is split because the digits 3 and 1 after it
  // would be read as part of the same hex escape; its two bytes C2 9B are one character and give
  // one "?", the lone FF another.
  const std::vector<Case> cases = {
      {{"--bogus"}, "", "'--bogus'"},
      {{"-x", "A.GIF"}, "", "'-x'"},
      {{"--version=2"}, "", "'--version' takes no value"},
      {{"NOWHERE"}, "", "NOWHERE: no such file or directory"},
      {{"dangling.gif"}, "", "dangling.gif: no such file or directory"},
      {{"pipe"}, "", "pipe: neither a file nor a directory"},
      {{".", "A.GIF"}, "", "'A.GIF'"},
      // Control characters of a name never reach the terminal: C0, C1 (in
      // UTF-8) and bytes that are not UTF-8 are shown as "?".
      {{"--\x1b]0;owned\x07"}, "", "'--?]0;owned?'"},
      {{"--\xc2\x9b"
        "31m\xff"},
       "",
       "'--?31m?'"},
      {{"--caf\xc3\xa9"}, "", "'--caf\xc3\xa9'"},
      {{"--frame", "x"}, "", "--frame takes the number of a frame, 0 for the first, not 'x'"},
      {{"--frame=1234567"}, "", "--frame takes the number of a frame"},
      {{"--frame"}, "", "'--frame' needs a value: N"},
      {{"--animate=1"}, "", "'--animate' takes no value"},
      {{}, "RASTRON_ANIMATE=yes", "RASTRON_ANIMATE=yes is not valid: it takes 0 or 1"},
      {{}, "RASTRON_FRONTEND=sdl", "RASTRON_FRONTEND=sdl is not valid: it takes window, terminal or headless"},
      {{}, "RASTRON_GRAPHICS=png", "RASTRON_GRAPHICS=png is not valid: it takes kitty, sixel, iterm2 or symbols"},
      {{}, "RASTRON_FREE_MEMORY=abc", "RASTRON_FREE_MEMORY=abc is not valid: it takes a number of bytes"},
      {{}, "RASTRON_FREE_MEMORY=-5", "RASTRON_FREE_MEMORY=-5"},
      {{}, "RASTRON_FREE_MEMORY=64k", "RASTRON_FREE_MEMORY=64k"},
      {{}, "RASTRON_FREE_MEMORY=2147483648", "RASTRON_FREE_MEMORY=2147483648"},
      {{},
       "RASTRON_SNAPSHOT=missing",
       "RASTRON_SNAPSHOT=missing is not valid: it takes a directory that can be written"},
      {{}, "RASTRON_SNAPSHOT=plain", "RASTRON_SNAPSHOT=plain"},
      {{}, "RASTRON_SOUND=quiet", "RASTRON_SOUND=quiet is not valid: it takes on or off"},
      {{"--frontend", "sdl"}, "", "--frontend takes window, terminal or headless, not 'sdl'"},
      {{"--graphics=png"}, "", "--graphics takes kitty, sixel, iterm2 or symbols, not 'png'"},
      {{"--frontend"}, "", "option '--frontend' needs a value: NAME"},
      {{"--graphics="}, "", "--graphics takes kitty, sixel, iterm2 or symbols, not ''"},
      // An option stands for its own setting only.
      {{"--frontend", "headless"}, "RASTRON_GRAPHICS=png", "RASTRON_GRAPHICS=png is not valid"},
      {{"--version", "extra"}, "", "--version takes no other argument, not also 'extra'"},
      {{"--fit", "--version"}, "", "--version takes no other argument, not also '--fit'"},
      {{"-hx"}, "", "unknown option '-hx'"},
      {{}, "RASTRON_PLOT_ORDER=zigzag", "RASTRON_PLOT_ORDER=zigzag is not valid: it takes rows, serpentine or nearest"},
      {{"--plot", "A.GIF", "--order", "Rows"}, "", "--order takes rows, serpentine or nearest, not 'Rows'"},
      {{"--order", "nearest"}, "", "--order goes with --plot FILE"},
      {{"--plot", "A.GIF", "--report=xml"}, "", "--report takes =json or nothing, not 'xml'"},
      {{"--plot", "A.GIF", "--speed", "0"}, "", "--speed takes the pen speed in millimetres a second, 1 to 999"},
      {{"--send", "/dev/null"}, "", "--send goes with --plot FILE"},
      {{"--plot", "A.GIF", "--baud", "9600"}, "", "--baud goes with --send DEVICE"},
      {{"--plot", "A.GIF", "--send", "/dev/null", "--baud", "9601"}, "", "--baud takes a speed of the line"},
      {{"--plot", "A.GIF", "--send", "/dev/null", "--flow", "hardware"},
       "",
       "--flow takes xonxoff, rtscts, query or none, not 'hardware'"},
      {{"--plot", "A.GIF", "--send", "/dev/null", "--resume", "0"}, "", "--resume takes the number of the load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    // For a name given twice env keeps the later value, so a case that sets RASTRON_FRONTEND
    // replaces the headless put in front of it.
    Outcome outcome = Run(c.arguments, "RASTRON_FRONTEND=headless " + c.settings, "\x1b");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");  // no screen was printed
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the prefix.
    EXPECT_EQ(outcome.err.rfind("rastron: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.names), std::string::npos) << outcome.err;
    // The first newline is also the last character, which means exactly one line. An empty text
    // would give npos on both sides, but the check of the prefix has already failed for it.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
  EXPECT_TRUE(fs::is_empty(directory_ / "shots"));
}

TEST_F(CommandLineTest, ShortHelpAndOptionsThatWinOverTheirSettings) {
  Outcome help = Run({"--help"});
  Outcome short_help = Run({"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  // The two spaces in front and the one behind hold the names to the option column of the help, so
  // a mention in running text does not count.
  for (const char* line : {"  -h, --help ", "  --frontend NAME ", "  --graphics WAY "}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  }

  // The option is taken, and the setting it stands for neither used nor
  // checked. No keys: the run ends where the first key is awaited.
  WritePicture("A.GIF");
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
  };
  for (const Case& c : std::vector<Case>{
           {{"--frontend", "headless"}, "RASTRON_FRONTEND=bogus"},
           {{"--frontend=headless"}, "RASTRON_FRONTEND=terminal"},
           {{"--graphics", "symbols", "--frontend", "headless"}, "RASTRON_FRONTEND=window RASTRON_GRAPHICS=png"},
       }) {
    SCOPED_TRACE(c.settings);
    // If a setting such as RASTRON_FRONTEND=bogus were still checked, the run would end with
    // status 2 and a line on standard error, as in the test of bad settings.
    Outcome outcome = Run(c.arguments, c.settings);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FirstLine(outcome.out).rfind("Current Directory is", 0), 0u) << outcome.out;
  }
}

// Left to choose, the program runs headless only where there is neither a
// display nor a terminal, and then says so once; a display that does not
// answer is an error, not a silent run without a screen.
TEST_F(CommandLineTest, AHeadlessRunChosenOnItsOwnSaysSo) {
  if (std::system("setsid --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setsid";
  WritePicture("A.GIF");
  // setsid: no controlling terminal, and the streams are files.
  Outcome alone = Run({}, "setsid -w env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.err,
            "rastron: no display and no terminal: running headless, keys from standard input, the last screen on "
            "standard output\n");
  EXPECT_EQ(FirstLine(alone.out).rfind("Current Directory is", 0), 0u) << alone.out;

  // DISPLAY names a display on which no server is expected, so the program has one to try and must
  // fail with status 1, not fall back to headless.
  Outcome no_answer = Run({}, "setsid -w env -u WAYLAND_DISPLAY DISPLAY=:1999");
  EXPECT_EQ(no_answer.status, 1);
  EXPECT_EQ(no_answer.out, "");
  EXPECT_EQ(no_answer.err.find("headless"), std::string::npos) << no_answer.err;
}

TEST_F(CommandLineTest, AFileOrDirectoryThatCannotBeReadIsRefused) {
  // Run as nobody where the test runs as root, for whom permissions do not count.
  const bool root = geteuid() == 0;
  if (root && std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  // The directory was made for its owner alone, and the other user has to get into it before the
  // permissions of the names inside can matter.
  fs::permissions(directory_, fs::perms::all);
  WritePicture("LOCKED.GIF");
  fs::permissions(directory_ / "LOCKED.GIF", fs::perms::none);
  fs::create_directory(directory_ / "closed");
  fs::permissions(directory_ / "closed", fs::perms::none);
  // setpriv stands last so that env runs it and it runs the binary. The shell has opened .keys,
  // .out and .err by then as the test's own user, so the change of user does not touch them.
  // Clearing the groups takes away access that root's groups could still give.
  const std::string nobody =
      std::string("RASTRON_FRONTEND=headless") + (root ? " setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
  struct Case {
    std::string argument;
    std::string names;
  };
  // closed/A.GIF was never made, yet the answer is about permission: without the right to search
  // closed, the system cannot tell whether the name exists.
  for (const Case& c : std::vector<Case>{{"LOCKED.GIF", "LOCKED.GIF: cannot be read"},
                                         {"closed", "closed: Permission denied"},
                                         {"closed/A.GIF", "closed/A.GIF: Permission denied"}}) {
    SCOPED_TRACE(c.argument);
    Outcome outcome = Run({c.argument}, nobody, "\x1b");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "rastron: " + c.names + "\n");
  }
  // An ordinary user could not list the closed directory, and TearDown could then not remove it.
  fs::permissions(directory_ / "closed", fs::perms::owner_all);
}

TEST_F(CommandLineTest, ValidSettingsAreAccepted) {
  WritePicture("A.GIF");
  fs::create_directory(directory_ / "shots");
  Outcome outcome = Run({},
                        "RASTRON_FRONTEND=headless RASTRON_GRAPHICS=iterm2 RASTRON_FREE_MEMORY=64000 "
                        "RASTRON_SNAPSHOT=shots RASTRON_SOUND=off",
                        "\x1b");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  // The snapshot directory is a relative name and is found from where the run started. The first
  // screen saved there is numbered 0001.
  EXPECT_TRUE(fs::exists(directory_ / "shots" / "0001.png"));
}

TEST_F(CommandLineTest, ANamedFileOpensAtOnceAndEscapeLeadsToItsDirectorysList) {
  fs::create_directory(directory_ / "pics");
  WritePicture("pics/first.Gif");
  WritePicture("pics/SECOND.GIF");
  // No keys: the run ends where the first key is awaited.
  Outcome opened = Run({"pics/SECOND.GIF"});
  EXPECT_EQ(opened.status, 0);
  EXPECT_NE(opened.out.find("║                                 SECOND.GIF"), std::string::npos) << opened.out;
  // The numbers come from WritePicture: 8 by 4 pixels, and 2 bits a pixel for 4 colours, each
  // padded to three places.
  EXPECT_NE(opened.out.find("Image Size is   8 x   4 in   4 colors"), std::string::npos);

  // After --, a name that begins with - is a file.
  WritePicture("-dash.gif");
  // Without the -- the name would be read as an option and refused, as '-x' is in the test of bad
  // arguments.
  Outcome dashed = Run({"--", "-dash.gif"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_NE(dashed.out.find("-dash.gif"), std::string::npos) << dashed.out;

  Outcome back = Run({"pics/first.Gif"}, "RASTRON_FRONTEND=headless", "\x1b");
  // Only 24 characters of the path are compared. With /tmp as the temporary directory these are
  // "/tmp/rastron-cli-", six chosen letters and the slash, so pics itself is not among them and
  // the file names checked next tell which directory is listed. canonical resolves links in the
  // temporary path.
  std::string list_heading = "Current Directory is " + (fs::canonical(directory_) / "pics").string().substr(0, 24);
  EXPECT_EQ(FirstLine(back.out).rfind(list_heading, 0), 0u) << back.out;
  EXPECT_NE(back.out.find("SECOND.GIF"), std::string::npos);
  EXPECT_NE(back.out.find("first.Gif"), std::string::npos);
}

TEST_F(CommandLineTest, ANamedDirectoryIsWhereTheListAndThePlotFilesAre) {
  fs::create_directory(directory_ / "pics");
  WritePicture("pics/A.GIF");
  WritePicture("LOOSE.GIF");
  // The list of pics, and then a plot of A.GIF with one pen a file: the
  // files are written beside the picture.
  Outcome outcome = Run({"pics"}, "RASTRON_FRONTEND=headless", "\r D\r\r \x1b\x1b\x1b");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Both places are checked: the plot file must lie beside its picture and not in the directory
  // the program was started from.
  EXPECT_TRUE(fs::exists(directory_ / "pics" / "A.RX1"));
  EXPECT_FALSE(fs::exists(directory_ / "A.RX1"));

  Outcome listed = Run({"pics"});
  std::string list_heading = "Current Directory is " + (fs::canonical(directory_) / "pics").string().substr(0, 24);
  EXPECT_EQ(FirstLine(listed.out).rfind(list_heading, 0), 0u) << listed.out;
  EXPECT_NE(listed.out.find("A.GIF"), std::string::npos);
  // LOOSE.GIF lies one level up, so it would show if the program listed its starting directory
  // instead of pics.
  EXPECT_EQ(listed.out.find("LOOSE.GIF"), std::string::npos);
}

TEST_F(CommandLineTest, AFailedWriteOfTheLastScreenIsAnError) {
  WritePicture("A.GIF");
  // Each write to /dev/full fails as if the disk were full, while standard error still goes to
  // .err and can be read.
  Outcome outcome = Run({}, "RASTRON_FRONTEND=headless", "", "/dev/full");
  EXPECT_NE(outcome.status, 0);
  EXPECT_EQ(outcome.err.rfind("rastron: ", 0), 0u);
  EXPECT_NE(outcome.err.find("standard output"), std::string::npos) << outcome.err;
}

TEST_F(CommandLineTest, EachTextThatStandardOutputCannotTakeIsToldWithTheReason) {
  WritePicture("A.GIF");
  struct Case {
    std::vector<std::string> arguments;
    std::string what;
  };
  const Case kCases[] = {
      {{"--help"}, "the help"},
      {{"--version"}, "the version"},
      {{}, "the last screen"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Run(c.arguments, "RASTRON_FRONTEND=headless", "", "/dev/full");
    EXPECT_EQ(outcome.status, 1);
    // The reason is the system's own text for ENOSPC. Texts this short may sit in a buffer and
    // fail only when it is flushed, so the program has to look at the result of the flush too.
    EXPECT_EQ(outcome.err, "rastron: cannot write " + c.what + " to standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace rastron::testing
