// A plot from the command line: the plot files byte for byte as the dialog
// writes them for the same answers, the pen order on standard output, a
// reduced picture, and every way it can fail, with its status and one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gif/fit_reduction.h"
#include "plot/plot_scene.h"
#include "support/binary_run.h"
#include "support/gif_builder.h"
#include "support/private_mounts.h"
#include "support/program_test.h"
#include "support/shell.h"

namespace rastron::testing {
namespace {

namespace fs = std::filesystem;

// The files of a directory but the pictures, by name.
std::map<std::string, std::string> PlotFilesIn(const fs::path& directory) {
  // A map sorts by name, so two results compare equal whatever order the directories were read in.
  // Names that begin with a dot are skipped too, which keeps the .out and .err files of Run out of
  // the result.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".GIF") && name[0] != '.') files[name] = Slurp(entry.path());
  }
  return files;
}

const std::string kSunset = std::string(RASTRON_SOURCE_DIR) + "/samples/SUNSET.GIF";

// Drives the program in two ways: Run starts the built binary in a shell as a command-line user
// would, while DialogPlot plays keys to the program inside this process. Both leave plot files on
// disk, which PlotFilesIn gathers for comparison.
class PlotCommandTest : public ProgramTest {
 protected:
  // Runs the binary in directory with the settings (NAME=value words) and
  // arguments given; no display or terminal is there to be opened.
  // Standard output goes where redirect sends it, by default to a file that
  // becomes the outcome's; a shell command before may prepare the directory.
  Outcome Run(const fs::path& directory, const std::vector<std::string>& arguments, const std::string& settings = "",
              const std::string& redirect = "", const std::string& before = "true") {
    // The stream files are named through directory_ and not by bare names, because the shell opens
    // them after it has changed to the directory of the run.
    const std::string out = (directory_ / ".out").string();
    const std::string err = (directory_ / ".err").string();
    // An empty directory is the test's own, which may have no path.
    const std::string enter = directory.empty() ? "" : "cd '" + directory.string() + "' && ";
    // The cd, the before command and the program share one shell, so a cd inside before also moves
    // the program. If before fails, the && chain stops and its status is what the outcome holds.
    // The -u options keep the caller's environment out; settings stands after
    // RASTRON_FRONTEND=window and unquoted, so it may hold several words, and a later assignment
    // of the same name wins.
    std::string command = enter + before + " && env -u DISPLAY -u WAYLAND_DISPLAY -u RASTRON_FREE_MEMORY " +
                          "-u RASTRON_FIT RASTRON_FRONTEND=window " + settings + " " + RASTRON_BINARY;
    // The quotes carry spaces and control characters through the shell unchanged. An argument must
    // not contain a single quote itself, as that would end the quoting.
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // A redirect replaces the one to .out, so outcome.out says nothing about such a run; standard
    // error is captured in either case.
    command += " < /dev/null " + (redirect.empty() ? "> '" + out + "'" : redirect) + " 2> '" + err + "'";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A shell that did not exit normally
    // gives -1, which matches no status the tests expect.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = Slurp(out);
    outcome.err = Slurp(err);
    // Removed at once, so that a later run cannot be judged by this run's text.
    fs::remove(out);
    fs::remove(err);
    return outcome;
  }

  // Creating a directory that exists already is no error, so the cases of a loop can ask for the
  // same name again.
  fs::path Subdirectory(const std::string& name) const {
    fs::create_directories(directory_ / name);
    return directory_ / name;
  }

  // The files and the pen order the D key's dialog gives for these answers,
  // the picture the only file of the list.
  std::map<std::string, std::string> DialogPlot(const std::vector<std::uint8_t>& gif, int pens, int mode,
                                                std::string& pen_order) {
    // A directory of its own makes the picture the first entry of the file list, so that a plain
    // Enter picks it, and keeps the dialog's plot files apart from the binary's.
    const fs::path dialog = Subdirectory("dialog");
    std::ofstream(dialog / "PICTURE.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    // The working directory belongs to the whole test process. It is set back right after the run,
    // before this directory is removed and before a later relative path is resolved.
    fs::current_path(dialog);
    // Enter opens the picture, the space leaves the information screen, and D opens the plot
    // dialog, which the keys from DialogKeys then answer.
    RunWithKeys("\r D" + DialogKeys(pens, mode, 6, 0, false));
    fs::current_path(directory_);
    // The row has to be copied now, because it is read from the current display, which the next
    // run in this process replaces.
    pen_order = Row(13);
    // The contents are read into memory here, so the map stays good after the directory is gone.
    auto files = PlotFilesIn(dialog);
    fs::remove_all(dialog);
    return files;
  }
};

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  // Converting char to uint8_t works modulo 256, so bytes from 0x80 up keep their value even where
  // char is signed: a char of -1 becomes 255.
  const std::string text = Slurp(path);
  return {text.begin(), text.end()};
}

// A 640 by 480 picture in stripes of the eight colours that --fit reduces.
std::vector<std::uint8_t> LargeStripes() {
  // Both sides exceed the 320 x 200 that a plot takes unreduced, so this picture also serves as
  // the one refused without --fit.
  GifPicture picture;
  picture.width = 640;
  picture.height = 480;
  picture.bits_per_pixel = 3;
  picture.colours = {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255};
  for (int y = 0; y < 480; ++y) {
    // Blocks of 24 by 17 pixels step through the eight table entries. The pixel (100, 40) gives
    // 100 / 24 + 40 / 17 = 4 + 2 = 6, the entry 255, 255, 0.
    for (int x = 0; x < 640; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x / 24 + y / 17) % 8));
  }
  return BuildGif(picture);
}

// Each case is plotted twice, first through the dialog in this process and then by the binary, and
// the two sets of files must agree in names and bytes. The picture is called PICTURE.GIF both
// times so that the names can match.
TEST_F(PlotCommandTest, ThePlotFilesAreTheDialogsForTheSameAnswers) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> gif;
    int pens, mode;
    // The same answers as pens and mode, spelled for the command line. The defaults case passes
    // none, which ties the binary's defaults to six pens and mode 0.
    std::vector<std::string> options;
  };
  const std::vector<Case> kCases = {
      {"defaults", FileBytes(kSunset), 6, 0, {}},
      {"three pens, double stroke", FileBytes(kSunset), 3, 1, {"--pens", "3", "--mode", "1"}},
      {"one pen, half page", FileBytes(kSunset), 1, 2, {"--pens=1", "--mode=2"}},
      {"eight pens, quarter page", FileBytes(kSunset), 8, 3, {"--mode", "3", "--pens", "8"}},
      {"a reduced picture", LargeStripes(), 2, 0, {"--fit", "--pens", "2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool fit = std::find(c.options.begin(), c.options.end(), "--fit") != c.options.end();
    // A global of this process, so it reaches the dialog's run but not the binary, which is told
    // by its --fit argument instead.
    FitLargePictures = fit;
    std::string dialog_pen_order;
    const auto dialog_files = DialogPlot(c.gif, c.pens, c.mode, dialog_pen_order);
    // Reset before the assertion below, which leaves the test when it fails and would otherwise
    // leave the setting on for later tests.
    FitLargePictures = false;
    // Two empty maps would compare equal further down, so a dialog that plotted nothing has to
    // stop the test here.
    ASSERT_FALSE(dialog_files.empty());

    // The binary is started one level above the picture. Plot files written to the working
    // directory instead of beside the picture would therefore be missing from this directory.
    const fs::path pictures = Subdirectory("pictures");
    std::ofstream(pictures / "PICTURE.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.gif.data()), static_cast<std::streamsize>(c.gif.size()));
    std::vector<std::string> arguments = {"--plot", "pictures/PICTURE.GIF"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Run(directory_, arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The files are written beside the picture, as the dialog writes them in
    // the picture's directory; the pen order is the box's text.
    EXPECT_EQ(PlotFilesIn(pictures), dialog_files);
    // The row also holds the box's frame, so the output, less its final newline, is searched for
    // inside it. With empty output size() - 1 wraps round and the search succeeds on an empty
    // string; the two checks that follow catch that case.
    EXPECT_NE(dialog_pen_order.find(outcome.out.substr(0, outcome.out.size() - 1)), std::string::npos)
        << outcome.out << " not in " << dialog_pen_order;
    EXPECT_TRUE(outcome.out.starts_with(" Pen Order >>> ■"));
    EXPECT_TRUE(outcome.out.ends_with(" \n"));
    // The next case needs an empty directory. A plot with fewer files than the one before would
    // remove the surplus and say so on standard error, which must be empty here.
    fs::remove_all(pictures);
  }
}

TEST_F(PlotCommandTest, WhatCannotBePlottedEndsWithOneLineAndAStatusOfItsOwn) {
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before a run opens it. Writing a std::string keeps its zero bytes.
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << Slurp(kSunset);
  std::ofstream(directory_ / "LARGE.GIF", std::ios::binary) << Slurp("/dev/null");
  {
    const auto large = LargeStripes();
    std::ofstream(directory_ / "LARGE.GIF", std::ios::binary)
        .write(reinterpret_cast<const char*>(large.data()), static_cast<std::streamsize>(large.size()));
  }
  std::ofstream(directory_ / "TEXT.GIF") << "hello, this is no picture";
  const std::string sunset = Slurp(kSunset);
  std::ofstream(directory_ / "CUT.GIF", std::ios::binary) << sunset.substr(0, sunset.size() / 2);
  // Ten bytes end inside the 13 that a GIF file's signature and logical screen descriptor take.
  std::ofstream(directory_ / "HEAD.GIF", std::ios::binary) << sunset.substr(0, 10);
  std::ofstream(directory_ / "TABLE.GIF", std::ios::binary) << sunset.substr(0, 100);
  // The directory named SUNSET.RX1 stands where the plot file has to go, a failure that holds for
  // root as well. It lies beside a copy of the picture so that the other cases can still plot the
  // SUNSET.GIF above.
  fs::create_directories(directory_ / "taken");
  std::ofstream(directory_ / "taken" / "SUNSET.GIF", std::ios::binary) << sunset;
  fs::create_directories(directory_ / "taken" / "SUNSET.RX1");

  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
    // In this table 2 is a bad command line, setting or missing file, 3 a file that gives no
    // complete picture, 4 a picture too large, 5 an output that cannot be written, and 6 too
    // little memory.
    int status;
    std::string message;  // part of the line on standard error
  };
  const Case kCases[] = {
      {{"--plot", "MISSING.GIF"}, "", 2, "MISSING.GIF: no such file"},
      {{"--plot", "SUNSET.GIF", "--pens", "9"}, "", 2, "--pens takes the number of pens the plotter holds, 1 to 8"},
      {{"--plot", "SUNSET.GIF", "--pens", "0"}, "", 2, "--pens takes"},
      {{"--plot", "SUNSET.GIF", "--mode", "x"}, "", 2, "--mode takes a plot mode, 0 to 3, not 'x'"},
      {{"--svg"}, "", 2, "--svg goes with --plot FILE"},
      {{"--plot", "SUNSET.GIF", "SUNSET.GIF"}, "", 2, "--plot takes its picture alone"},
      {{"--plot", "SUNSET.GIF"}, "RASTRON_FIT=yes", 2, "RASTRON_FIT=yes is not valid"},
      {{"--plot", "TEXT.GIF"}, "", 3, "TEXT.GIF: not a GIF file"},
      {{"--plot", "SUNSET.GIF", "--frame", "1"}, "", 3, "SUNSET.GIF: No Such Frame in GIF File"},
      {{"--plot", "CUT.GIF"}, "", 3, "CUT.GIF: the file ends before its picture does"},
      {{"--plot", "HEAD.GIF"}, "", 3, "HEAD.GIF: the file ends before its picture does"},
      {{"--plot", "TABLE.GIF"}, "", 3, "TABLE.GIF: the file ends before its picture does"},
      {{"--plot", "LARGE.GIF"}, "", 4, "LARGE.GIF: the picture is 640 x 480, larger than 320 x 200; --fit reduces it"},
      {{"--plot", "LARGE.GIF"}, "RASTRON_FIT=0", 4, "--fit reduces it"},
      {{"--plot", "taken/SUNSET.GIF"}, "", 5, "cannot write the plot file taken/SUNSET.RX1: Is a directory"},
      {{"--plot", "SUNSET.GIF", "--preview", "no/such/place.png"},
       "",
       5,
       "cannot write the preview no/such/place.png: No such file or directory"},
      // A preview's name says it is a PNG file.
      {{"--plot", "SUNSET.GIF", "--preview", "SUNSET.gif"},
       "",
       2,
       "--preview writes a PNG file, whose name ends in .png, not 'SUNSET.gif'"},
      {{"--plot", "SUNSET.GIF", "--preview", "plot"}, "", 2, "not 'plot'"},
      {{"--plot", "SUNSET.GIF", "--preview", "pictures/.png"}, "", 2, "not 'pictures/.png'"},
      {{"--plot", "SUNSET.GIF", "--preview", "SUNSET.png.RX1"}, "", 2, "not 'SUNSET.png.RX1'"},
      {{"--plot", "SUNSET.GIF"}, "RASTRON_FREE_MEMORY=64000", 6, "too little memory for the screen copy"},
  };
  for (const Case& c : kCases) {
    // The case with --svg alone has one argument, so its trace takes index 0 where the others take
    // the word after --plot.
    SCOPED_TRACE(c.arguments[c.arguments.size() > 1 ? 1 : 0] + " " + c.settings);
    const Outcome outcome = Run(directory_, c.arguments, c.settings);
    EXPECT_EQ(outcome.status, c.status);
    // A failed run must not print a pen order, since a script reading standard output would take
    // it for a plot that was made.
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("rastron: ")) << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // Exactly one newline, together with the prefix checked above, means one line with no second
    // message after it.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  // RASTRON_FIT=1 does what --fit does.
  const Outcome fitted = Run(directory_, {"--plot", "LARGE.GIF"}, "RASTRON_FIT=1");
  EXPECT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_TRUE(fs::exists(directory_ / "LARGE.RX1"));
}

// "--preview -" writes the preview on standard output, byte for byte the
// file a name would get, and tells the pen order on standard error; a
// terminal is not given PNG data.
TEST_F(PlotCommandTest, APreviewOnStandardOutputIsThePngFileAndThePenOrderGoesToStandardError) {
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << Slurp(kSunset);
  // The upper-case ending is deliberate input: .PNG is accepted as well as .png. The mode is
  // repeated in the piped run so that both previews show the same plot.
  const Outcome named = Run(directory_, {"--plot", "SUNSET.GIF", "--mode", "1", "--preview", "Plot.PNG"});
  ASSERT_EQ(named.status, 0) << named.err;
  const std::string file = Slurp(directory_ / "Plot.PNG");
  // A PNG file begins with one byte above ASCII and then the letters PNG. Checking this first
  // keeps the comparison below from passing on two equal files of something else.
  ASSERT_EQ(file.substr(1, 3), "PNG");
  const Outcome piped = Run(directory_, {"--plot", "SUNSET.GIF", "--mode", "1", "--preview", "-"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both binary files when they
  // differ.
  EXPECT_TRUE(piped.out == file) << "standard output holds " << piped.out.size() << " bytes";
  // The pen order moves from one stream to the other unchanged, newline included.
  EXPECT_EQ(piped.err, named.out);
  // The dash has to mean standard output and not a file of that name.
  EXPECT_FALSE(fs::exists(directory_ / "-"));

  // Skipping leaves the test at this point, so the checks above still count on a system without
  // script.
  if (!OnPath("script")) GTEST_SKIP() << "no script to give the program a terminal";
  // The two runs above left this plot file. Without it, the last check shows that the refused run
  // wrote none.
  fs::remove(directory_ / "SUNSET.RX1");
  // script runs the command on a pseudo-terminal; -e hands back the command's exit status and -q
  // drops the banner. Its record goes to /dev/null, while what the terminal showed arrives on its
  // standard output and so in .terminal.
  const std::string command = "cd '" + directory_.string() + "' && script -qec '" + RASTRON_BINARY +
                              " --plot SUNSET.GIF --preview -' /dev/null > .terminal";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  const std::string shown = Slurp(directory_ / ".terminal");
  EXPECT_NE(shown.find("rastron: --preview - writes the PNG to standard output, which is a terminal here"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("PNG\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(directory_ / "SUNSET.RX1"));
}

TEST_F(PlotCommandTest, ANameWithControlCharactersIsNotPassedToTheTerminal) {
  // ESC [2J clears the screen of a terminal that receives it. The error line may describe the name
  // but must not contain the raw ESC byte.
  const Outcome outcome = Run(directory_, {"--plot", "\033[2Jx.gif"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err.find('\033'), std::string::npos) << outcome.err;
}

// Everything under a directory, the run's own streams apart: each name with
// its kind, and a file's size and a digest of its bytes.
std::map<std::string, std::string> Contents(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    // The relative path is worked out on the text alone, so a symbolic link is listed under its
    // own name and not under its target's.
    const std::string name = entry.path().lexically_relative(directory).string();
    if (name == ".out" || name == ".err") continue;
    std::string kind = KindOf(entry.path());
    // Content is read from regular files alone: opening a pipe without a writer would block the
    // test, and a device has no content to compare.
    if (kind == "file") {
      const std::string bytes = Slurp(entry.path());
      // The size and hash stand in for the bytes to keep a failure message short. std::hash need
      // not agree between program runs, but both snapshots are taken in one.
      kind += " of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
    }
    contents[name] = kind;
  }
  return contents;
}

TEST_F(PlotCommandTest, AnOutputThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  ASSERT_TRUE(EnterPrivateMounts()) << "a private mount namespace needs root";
  const fs::path nodes = directory_ / "nodes";
  const MemoryFileSystem memory(nodes);
  ASSERT_TRUE(memory.Mounted());
  ASSERT_TRUE(MakeDeviceNodes(nodes));
  // Under names a preview may have: the devices' second names, and the rest.
  fs::create_hard_link(nodes / "null", nodes / "null.png");
  // A hard link to a device node is the same node under another name. The .png ending gets it past
  // the check of preview names, so the run reaches the check of the file's kind. Hard links cannot
  // cross file systems, which is why the link lies beside its node.
  fs::create_hard_link(nodes / "full", nodes / "full.png");
  // Opening a pipe for writing waits for a reader and none exists here, so a program that opened
  // it before looking at its kind would hang.
  ASSERT_EQ(mkfifo((nodes / "fifo.png").c_str(), 0644), 0);
  // The target is resolved from the link's own directory, which makes it nodes/null.
  fs::create_symlink("null", nodes / "link-to-null.png");
  // As /dev/stdout is; the run's standard output is a regular file.
  fs::create_symlink("/proc/self/fd/1", nodes / "stdout.png");
  fs::create_directory(nodes / "folder.png");
  // Pictures whose plot file, or SVG file, is a device node already.
  const std::string sunset = Slurp(kSunset);
  std::ofstream(nodes / "DEVICE.GIF", std::ios::binary) << sunset;
  // Device 1, 3 is the null device on Linux. Writing the plot to it would succeed and lose every
  // byte, so the refusal cannot rest on a failed write.
  ASSERT_EQ(mknod((nodes / "DEVICE.RX1").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  std::ofstream(nodes / "PIPED.GIF", std::ios::binary) << sunset;
  // The clash is with the SVG file here, while PIPED.RX1 is free. The snapshot comparison then
  // shows that no plot file was written before the SVG file was refused.
  ASSERT_EQ(mkfifo((nodes / "PIPED.svg").c_str(), 0644), 0);
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << sunset;

  struct Case {
    std::vector<std::string> arguments;
    // The end of the error line. The case with an absolute path gives a shorter part, because the
    // directory in front of it differs from run to run.
    std::string message;
  };
  const Case kCases[] = {
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/null.png"}, "the preview nodes/null.png: not a regular file"},
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/full.png"}, "the preview nodes/full.png: not a regular file"},
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/fifo.png"}, "the preview nodes/fifo.png: not a regular file"},
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/link-to-null.png"},
       "the preview nodes/link-to-null.png: not a regular file"},
      {{"--plot", "SUNSET.GIF", "--preview", (nodes / "null.png").string()}, "nodes/null.png: not a regular file"},
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/folder.png"}, "the preview nodes/folder.png: Is a directory"},
      {{"--plot", "SUNSET.GIF", "--preview", "nodes/stdout.png"},
       "the preview nodes/stdout.png: a link to an open descriptor, not a file"},
      {{"--plot", "nodes/DEVICE.GIF"}, "the plot file nodes/DEVICE.RX1: not a regular file"},
      {{"--plot", "nodes/PIPED.GIF", "--svg"}, "the SVG file nodes/PIPED.svg: not a regular file"},
  };
  // Taken after the set-up and before the first run, so it is the state every refusal has to leave
  // behind. SUNSET.GIF lies directly in directory_, so a plot file of it would show up as a new
  // entry.
  const auto before = Contents(directory_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.back());
    const Outcome outcome = Run(directory_, c.arguments);
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("rastron: cannot write ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(c.message + "\n")) << outcome.err;
    // Refused before anything is written: no plot file, nothing replaced.
    EXPECT_EQ(Contents(directory_), before);
  }
  // The comparison in the loop would also hold if the set-up had made ordinary files. These checks
  // name the kinds the nodes and links must have.
  EXPECT_EQ(KindOf(nodes / "null.png"), "character device");
  EXPECT_EQ(KindOf(nodes / "link-to-null.png"), "link");
  EXPECT_EQ(KindOf(nodes / "stdout.png"), "link");
}

TEST_F(PlotCommandTest, AnOutputThatIsThePictureOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  const std::string sunset = Slurp(kSunset);
  // Each name holds the same valid GIF data. pic.RX3 and pic.svg are pictures by content whose
  // names are those of outputs, so plotting them can aim an output at the input.
  for (const char* name : {"Q.GIF", "pic.RX3", "pic.svg", "P.GIF", "pictures/P.GIF"}) {
    fs::create_directories((directory_ / name).parent_path());
    std::ofstream(directory_ / name, std::ios::binary) << sunset;
  }
  // A hard link shares no text with Q.GIF and is no link to follow. The clash can be found only by
  // comparing which file the two names lead to.
  fs::create_hard_link(directory_ / "Q.GIF", directory_ / "SECOND-NAME.png");
  fs::create_symlink("Q.GIF", directory_ / "LINK.png");
  // Resolved from the pictures directory, this leads to pictures/P.GIF and not to the P.GIF one
  // level up.
  fs::create_symlink("P.GIF", directory_ / "pictures" / "P-LINK.png");
  // An earlier plot of P.GIF, its files also under names a preview may have.
  for (const char* name : {"P.RX1", "P.RX3", "P.svg", "pictures/P.RX1"}) {
    std::ofstream(directory_ / name) << "earlier";
    fs::path second = directory_ / name;
    // The extension without its dot becomes the new stem: P.RX1 gets RX1.png, P.svg gets svg.png,
    // and pictures/P.RX1 gets pictures/RX1.png.
    second.replace_filename(second.extension().string().substr(1) + ".png");
    // Both names now lead to one file, so a preview written under the second would overwrite the
    // plot file under the first.
    fs::create_hard_link(directory_ / name, second);
  }
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The number of pens decides which files a plot has. Two pens need three files, so P.RX3 is an
  // output and RX3.png clashes with it; one pen needs five, which brings pic.RX3 into the plot.
  const Case kCases[] = {
      {{"--plot", "Q.GIF", "--preview", "SECOND-NAME.png"}, "the preview SECOND-NAME.png: it is the picture"},
      {{"--plot", "Q.GIF", "--preview", "LINK.png"}, "the preview LINK.png: it is the picture"},
      {{"--plot", "Q.GIF", "--preview", "./LINK.png"}, "cannot write the preview ./LINK.png: it is the picture"},
      {{"--plot", "pictures/P.GIF", "--preview", "pictures/P-LINK.png"},
       "the preview pictures/P-LINK.png: it is the picture"},
      // The third of the five files of a plot with one pen to a file.
      {{"--plot", "pic.RX3", "--pens", "1"}, "cannot write the plot file pic.RX3: it is the picture"},
      {{"--plot", "pic.svg", "--svg"}, "cannot write the SVG file pic.svg: it is the picture"},
      {{"--plot", "P.GIF", "--preview", "RX1.png"}, "the preview RX1.png: it is also the plot file P.RX1"},
      {{"--plot", "P.GIF", "--pens", "2", "--preview", "RX3.png"},
       "the preview RX3.png: it is also the plot file P.RX3"},
      {{"--plot", "pictures/P.GIF", "--preview", "pictures/RX1.png"},
       "the preview pictures/RX1.png: it is also the plot file pictures/P.RX1"},
      {{"--plot", "P.GIF", "--preview", "svg.png", "--svg"}, "the SVG file P.svg: it is also the preview svg.png"},
  };
  const auto before = Contents(directory_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = Run(directory_, c.arguments);
    EXPECT_EQ(outcome.status, 5);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // A write through any linked name would change the digest, as would a plot file replaced
    // before the clash was noticed.
    EXPECT_EQ(Contents(directory_), before);
  }
  // A preview named as the picture or a plot file is no PNG file's name: it
  // is refused with the command line, before anything is written.
  const std::pair<const char*, const char*> kNotPng[] = {{"Q.GIF", "Q.GIF"},
                                                         {"Q.GIF", "./Q.GIF"},
                                                         {"pictures/P.GIF", "pictures/P.GIF"},
                                                         {"P.GIF", "P.RX1"},
                                                         {"P.GIF", "P.svg"}};
  for (const auto& [picture, preview] : kNotPng) {
    SCOPED_TRACE(preview);
    const Outcome outcome = Run(directory_, {"--plot", picture, "--svg", "--preview", preview});
    // Status 2 and not 5: the name alone decides, without a look at what the file is.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("whose name ends in .png"), std::string::npos) << outcome.err;
    EXPECT_EQ(Contents(directory_), before);
  }
  // With a plot of one file the picture pic.RX3 is no output.
  const Outcome fits = Run(directory_, {"--plot", "pic.RX3", "--pens", "8"});
  EXPECT_EQ(fits.status, 0) << fits.err;
  // Two things could harm this picture: writing a third plot file, which a plot with eight pens
  // does not have, and clearing away later files of an earlier plot, for which its name would fit.
  EXPECT_EQ(Slurp(directory_ / "pic.RX3"), sunset);
}

TEST_F(PlotCommandTest, ThePreviewGoesIntoTheDirectoryTheProgramWasStartedInWhateverItsPath) {
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << Slurp(kSunset);
  // An absolute path, so that the picture opens from the removed and the very deep directory alike
  // and the output is all that is tested.
  const std::string picture = (directory_ / "SUNSET.GIF").string();
  // A directory that was removed has no path: the preview cannot be made
  // there, and is made nowhere else.
  const fs::path gone = directory_ / "gone";
  const Outcome removed =
      Run(directory_, {"--plot", picture, "--preview", "p.png"}, "", "", "mkdir gone && cd gone && rmdir ../gone");
  EXPECT_EQ(removed.status, 5);
  EXPECT_EQ(removed.err, "rastron: cannot write the preview p.png: No such file or directory\n");
  // If the missing path were taken as empty, joining it with /p.png would name this file in the
  // root directory.
  EXPECT_FALSE(fs::exists("/p.png"));
  EXPECT_FALSE(fs::exists(directory_ / "p.png"));
  // An output directory named from there is looked for there alone.
  const Outcome removed_output =
      Run(directory_, {"--plot", picture, "--output", "tmp"}, "", "", "mkdir gone && cd gone && rmdir ../gone");
  EXPECT_EQ(removed_output.status, 5);
  EXPECT_EQ(removed_output.err, "rastron: cannot write the plot files into tmp: No such file or directory\n");
  // The name tmp is chosen because /tmp exists: an empty path joined with it would give a usable
  // directory, and the mistake would pass as success.
  EXPECT_FALSE(fs::exists("/tmp/SUNSET.RX1"));

  // One deeper than a path can name, entered step by step.
  const std::string step(200, 'd');
  // 25 levels of 200 letters and a slash make 5025 bytes, more than the 4096 Linux allows in one
  // path. Each level is therefore made and entered by its short relative name.
  for (int level = 0; level < 25; ++level) {
    ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  // An empty directory makes Run leave out the cd, which could not name this place. The program
  // inherits the working directory of the test process.
  const Outcome deeper = Run("", {"--plot", picture, "--preview", "p.png"});
  ASSERT_EQ(mkdir("out", 0755), 0);
  const Outcome deeper_output = Run("", {"--plot", picture, "--output", "out"});
  // Looked up by a relative name, so it has to happen before the working directory is set back;
  // the result is kept for the check below.
  const bool plotted_there = fs::exists("out/SUNSET.RX1");
  fs::current_path(directory_);
  EXPECT_EQ(deeper.status, 0) << deeper.err;
  EXPECT_EQ(deeper_output.status, 0) << deeper_output.err;
  EXPECT_TRUE(plotted_there);
  // find prints the path from directory_ and wc counts its bytes: 2 for ./, 5025 for the levels, 5
  // for p.png and 1 for the newline, 5033 in all. A preview left in directory_ itself would give
  // 8, and none at all 0.
  const std::string found = ShellOutput("cd '" + directory_.string() + "' && find . -name p.png | wc -c");
  EXPECT_GT(std::stoi(found), 25 * 201) << "the preview is at the bottom of the deep directory";
  EXPECT_FALSE(fs::exists("/p.png"));
}

TEST_F(PlotCommandTest, AFailedWriteSaysWhichFileAndWhyAndLeavesNothingBehind) {
  ASSERT_TRUE(EnterPrivateMounts()) << "a private mount namespace needs root";
  const std::string sunset = Slurp(kSunset);
  // Room for the picture and not for its plot.
  const fs::path small = directory_ / "small";
  const MemoryFileSystem memory(small, "20k");
  ASSERT_TRUE(memory.Mounted());
  std::ofstream(small / "SUNSET.GIF", std::ios::binary) << sunset;
  // This copy has room beside it for its plot files, so with the preview aimed at the small file
  // system it is the preview that fails.
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << sunset;
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;
    std::string message;
  };
  const Case kCases[] = {
      {{"--plot", "small/SUNSET.GIF"}, "", "cannot write the plot file small/SUNSET.RX1: No space left on device"},
      {{"--plot", "SUNSET.GIF", "--preview", "small/p.png"},
       "",
       "cannot write the preview small/p.png: No space left on device"},
      // Root writes where the mode says it may not: a directory of a
      // read-only mount stops it.
      {{"--plot", "SUNSET.GIF", "--preview", "/proc/p.png"}, "", "cannot write the preview /proc/p.png: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = Run(directory_, c.arguments, c.settings);
    EXPECT_EQ(outcome.status, 5);
    // Compared from the start and not as a whole, because the case under /proc leaves the system's
    // reason open.
    EXPECT_TRUE(outcome.err.starts_with("rastron: " + c.message)) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    // A file cut short by the full file system must be gone too, whether it was the plot file or
    // the preview.
    EXPECT_EQ(Contents(small).size(), 1u) << "the picture alone";
  }
}

TEST_F(PlotCommandTest, APenOrderThatCannotBeWrittenIsTold) {
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << Slurp(kSunset);
  struct Case {
    // /dev/full fails each write for lack of space. >&- starts the program with descriptor 1
    // closed; the next file a process opens takes the lowest free number, so the pen order must
    // still be reported as unwritten and not end up in some other file.
    std::string redirect;
    std::string reason;
  };
  const Case kCases[] = {
      {"> /dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.redirect);
    const Outcome outcome = Run(directory_, {"--plot", "SUNSET.GIF"}, "", c.redirect);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "rastron: cannot write the pen order to standard output: " + c.reason + "\n");
  }
}

TEST_F(PlotCommandTest, APlotOfFewerLoadsRemovesTheEarlierPlotsLaterFilesAndSaysSo) {
  const std::string sunset = Slurp(kSunset);
  struct Case {
    std::string name;
    // A plain function pointer, which lambdas without captures convert to. It runs between the
    // plot that leaves five files and the plot under test.
    void (*prepare)(const fs::path& here);
    std::vector<std::string> arguments;
    std::vector<std::string> left;  // the RXn files afterwards
    std::string told;               // standard error
  };
  const Case kCases[] = {
      {"five files, then one",
       [](const fs::path&) {},
       {"--plot", "SUNSET.GIF", "--pens", "8"},
       {"SUNSET.RX1"},
       "rastron: removed SUNSET.RX2, SUNSET.RX3, SUNSET.RX4, SUNSET.RX5, left by an earlier plot with more loads\n"},
      {"five files, then three",
       [](const fs::path&) {},
       {"--plot", "SUNSET.GIF", "--pens", "2"},
       {"SUNSET.RX1", "SUNSET.RX2", "SUNSET.RX3"},
       "rastron: removed SUNSET.RX4, SUNSET.RX5, left by an earlier plot with more loads\n"},
      {"five files, then five",
       [](const fs::path&) {},
       {"--plot", "SUNSET.GIF", "--pens", "1"},
       {"SUNSET.RX1", "SUNSET.RX2", "SUNSET.RX3", "SUNSET.RX4", "SUNSET.RX5"},
       ""},
      // Only regular files go: a directory and a link under the names stay.
      {"what is no plot file stays",
       [](const fs::path& here) {
         // The first plot left a regular file under this name, and it has to go before the
         // directory can take its place.
         fs::remove(here / "SUNSET.RX3");
         fs::create_directory(here / "SUNSET.RX3");
         fs::remove(here / "SUNSET.RX5");
         // The link leads to the picture. Judging by the target would find a regular file, so the
         // link itself has to be recognised as no plot file.
         fs::create_symlink("SUNSET.GIF", here / "SUNSET.RX5");
       },
       {"--plot", "SUNSET.GIF", "--pens", "8"},
       {"SUNSET.RX1", "SUNSET.RX3", "SUNSET.RX5"},
       "rastron: removed SUNSET.RX2, SUNSET.RX4, left by an earlier plot with more loads\n"},
      // The picture itself is never removed, whatever its name.
      {"a picture named like a plot file",
       [](const fs::path& here) {
         // The first plot wrote SUNSET.RX4, so the copy must be allowed to overwrite it. Plot
         // names take the stem of the picture, and this one's first file is therefore SUNSET.RX1
         // again.
         fs::copy_file(here / "SUNSET.GIF", here / "SUNSET.RX4", fs::copy_options::overwrite_existing);
       },
       {"--plot", "SUNSET.RX4", "--pens", "8"},
       {"SUNSET.RX1", "SUNSET.RX4"},
       "rastron: removed SUNSET.RX2, SUNSET.RX3, SUNSET.RX5, left by an earlier plot with more loads\n"},
      {"in another directory",
       [](const fs::path&) {},
       {"--plot", "here/SUNSET.GIF", "--pens", "8"},
       {"SUNSET.RX1"},
       "rastron: removed here/SUNSET.RX2, here/SUNSET.RX3, here/SUNSET.RX4, here/SUNSET.RX5, left by an earlier plot "
       "with more loads\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path here = Subdirectory("here");
    std::ofstream(here / "SUNSET.GIF", std::ios::binary) << sunset;
    // Another picture's plot files are no concern of this one's.
    std::ofstream(here / "OTHER.RX2") << "another plot";
    // One pen gives five files, SUNSET.RX1 to SUNSET.RX5, the earlier plot that every case starts
    // from.
    ASSERT_EQ(Run(here, {"--plot", "SUNSET.GIF", "--pens", "1"}).status, 0);
    c.prepare(here);
    // The case is picked by its name, so renaming it in the table would start the run in the wrong
    // directory. Run from above, the messages must carry the here/ prefix.
    const Outcome outcome = Run(c.name == "in another directory" ? directory_ : here, c.arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, c.told);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(here)) {
      const std::string name = entry.path().filename().string();
      // Listed by name whatever the kind, so the directory and the link that must stay are counted
      // as well.
      if (name.starts_with("SUNSET.RX")) left.push_back(name);
    }
    // Directory iteration has no fixed order, while the expected lists are written in sorted
    // order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(Slurp(here / "OTHER.RX2"), "another plot");
    fs::remove_all(here);
  }
}

TEST_F(PlotCommandTest, TheDialogsPlotRemovesTheEarlierPlotsLaterFilesAndShowsWhich) {
  std::ofstream(directory_ / "SUNSET.GIF", std::ios::binary) << Slurp(kSunset);
  // The earlier plot comes from the binary and the next from the dialog, so the clearing has to
  // work on files that another run of the program left.
  ASSERT_EQ(Run(directory_, {"--plot", "SUNSET.GIF", "--pens", "1"}).status, 0);
  RunWithKeys("\r D" + DialogKeys(6, 0));
  // Six pens need one file, so four are removed. The box gives the first name in full and shortens
  // the rest to a range.
  EXPECT_NE(Row(18).find("║ Earlier Plot Files Removed... SUNSET.RX2 - RX5 ║"), std::string::npos) << Screen();
  EXPECT_TRUE(fs::exists(directory_ / "SUNSET.RX1"));
  for (const char* name : {"SUNSET.RX2", "SUNSET.RX3", "SUNSET.RX4", "SUNSET.RX5"}) {
    EXPECT_FALSE(fs::exists(directory_ / name)) << name;
  }
  // A plot that removes nothing shows no such box.
  RunWithKeys("\r D" + DialogKeys(6, 0));
  // The dialog's first plot left SUNSET.RX1 alone, and the second overwrites it, so there is
  // nothing to report.
  EXPECT_EQ(Row(18).find("Earlier Plot Files"), std::string::npos) << Screen();
}

}  // namespace
}  // namespace rastron::testing
