// The emulated PC's text console: writing, wrapping, scrolling, numbers, lines and keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/program_test.h"

namespace rastron {
namespace {

using testing::ProgramTest;

// Runs small programs on the emulated PC with RunBody, then checks the screen rows, cursor, keys,
// tones and files they leave. Results leave a body through fixture members, static locals or its
// return code, which RunBody hands back. Keys come from RunBody's second argument or are typed
// ahead before the run. Screen columns and rows count from 1, but a position inside a Row string
// counts from 0.
class ConsoleTest : public ProgramTest {
 protected:
  // Results handed out of the bodies run on the machine.
  std::string line_read_;
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

TEST_F(ConsoleTest, EightyCharactersEndAtColumnOneOfTheNextRow) {
  RunBody([this] {
    pc::WriteText(std::string(80, 'x'));
    cursor_column_ = pc::WhereX();
    cursor_row_ = pc::WhereY();
    // The cursor has already wrapped to row 2, so this break moves it on to row 3 and leaves row 2
    // blank.
    pc::WriteLineBreak();
    pc::WriteText("after");
    return 0;
  });
  EXPECT_EQ(cursor_column_, 1);
  EXPECT_EQ(cursor_row_, 2);
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  EXPECT_EQ(Row(2), std::string(80, ' '));
  EXPECT_EQ(Row(3).substr(0, 5), "after");
}

TEST_F(ConsoleTest, WritingPastTheLastRowScrollsUp) {
  RunBody([this] {
    for (int row = 1; row <= 25; ++row) {
      pc::GotoXY(1, row);
      pc::WriteText("row " + std::to_string(row));
    }
    // The '!' fills the last cell and scrolls the screen by one, so it ends in row 24 at string
    // index 79, and "next" starts row 25.
    pc::GotoXY(80, 25);
    // Background 4 becomes the high digit of the attribute 0x47 checked below, above the
    // foreground 7.
    pc::SetTextBackground(4);
    pc::WriteText("!next");
    cursor_column_ = pc::WhereX();
    cursor_row_ = pc::WhereY();
    return 0;
  });
  EXPECT_EQ(Row(1).substr(0, 5), "row 2");
  EXPECT_EQ(Row(24).substr(0, 6), "row 25");
  EXPECT_EQ(Row(24)[79], '!');
  EXPECT_EQ(Row(25).substr(0, 5), "next ");
  EXPECT_EQ(cursor_column_, 5);
  EXPECT_EQ(cursor_row_, 25);
  // The row scrolled in takes the colours in force.
  EXPECT_EQ(AttributeAt(80, 25), 0x47);
}

TEST_F(ConsoleTest, NumbersAreRightAlignedInTheirField) {
  struct Case {
    long value;
    int width;
    const char* shown;
  };
  // The width is a minimum: 1024 is shown whole in a field of 3, a minus sign takes up one place,
  // and a width of 0 adds no padding.
  static constexpr std::array<Case, 5> kCases{{
      {5, 3, "  5"},
      {320, 3, "320"},
      {1024, 3, "1024"},
      {-7, 3, " -7"},
      {6, 0, "6"},
  }};
  // Static, so that the body's lambda can read it without a capture.
  static std::size_t index = 0;
  for (index = 0; index < kCases.size(); ++index) {
    SCOPED_TRACE(kCases[index].shown);
    RunBody([] {
      pc::WriteText("[");
      pc::WriteNumber(kCases[index].value, kCases[index].width);
      pc::WriteText("]");
      return 0;
    });
    // The brackets mark both ends of the field, so a blank too many or too few shows; the 2 counts
    // them.
    EXPECT_EQ(Row(1).substr(0, std::string(kCases[index].shown).size() + 2),
              std::string("[") + kCases[index].shown + "]");
  }
}

TEST_F(ConsoleTest, ReadLineEchoesAndTakesBackspace) {
  RunBody(
      [this] {
        pc::WriteText("==>");
        std::array<char, 24> line{};
        int length = pc::ReadLine(line);
        line_read_.assign(line.data(), static_cast<std::size_t>(length));
        cursor_column_ = pc::WhereX();
        cursor_row_ = pc::WhereY();
        return 0;
      },
      "ab\bc" + testing::Extended(pc::keys::kLeft) + "d\r");
  // Backspace removes the b, and the cursor key adds neither of its two codes to the line.
  EXPECT_EQ(line_read_, "acd");
  EXPECT_EQ(Row(1).substr(0, 7), "==>acd ");
  EXPECT_EQ(cursor_column_, 1);
  EXPECT_EQ(cursor_row_, 2);
}

TEST_F(ConsoleTest, ReadLineKeepsOnlyWhatFits) {
  RunBody(
      [this] {
        // The buffer has no place set aside for an end mark: four characters fit in four bytes,
        // and the other three typed are dropped.
        std::array<char, 4> line{};
        int length = pc::ReadLine(line);
        line_read_.assign(line.data(), static_cast<std::size_t>(length));
        return 0;
      },
      "abcdefg\r");
  EXPECT_EQ(line_read_, "abcd");
}

TEST_F(ConsoleTest, KeyAvailableReadsNothing) {
  static bool waiting_before = false;
  static bool waiting_after = false;
  static std::uint8_t first = 0;
  frontend_.TypeAhead("q");
  RunBody([] {
    waiting_before = pc::KeyAvailable();
    waiting_after = pc::KeyAvailable();
    first = pc::ReadKey();
    return 0;
  });
  EXPECT_TRUE(waiting_before);
  EXPECT_TRUE(waiting_after);
  // Just one key was typed, so reading it here proves that neither of the two checks took it.
  EXPECT_EQ(first, 'q');
}

TEST_F(ConsoleTest, WaitsAndTonesRunOnTheVirtualClock) {
  RunBody([] {
    pc::Wait(100);
    pc::ToneOn(440);
    pc::Wait(60);
    pc::ToneOff();
    return 0;
  });
  ASSERT_EQ(frontend_.Tones().size(), 1u);
  // The tone starts at 100, after the first wait, and lasts the 60 of the second.
  EXPECT_EQ(frontend_.Tones()[0], (pc::ToneRecord{440, 100, 60}));
}

TEST_F(ConsoleTest, AShortReadEndsWithTheRunTimeErrorReport) {
  WriteFile("SHORT.GIF", {'G', 'I'});
  int code = RunBody([] {
    pc::File file;
    if (!pc::OpenForReading(file, "SHORT.GIF")) return 1;
    std::array<std::uint8_t, 13> header{};
    // Asks for 13 bytes where the file has 2, which ends the program here with code 100; the
    // return below is not reached.
    pc::ReadExact(file, header);
    return 0;
  });
  EXPECT_EQ(code, 100);
  EXPECT_THAT(frontend_.FinalWords(), ::testing::MatchesRegex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"));
}

// A file several read-aheads long, read in uneven pieces that cross their
// ends, gives its bytes in order; the last piece comes short, a directory
// does not open, a closed file reads nothing.
TEST_F(ConsoleTest, AFileIsReadWholeAcrossItsReadAheadsAndADirectoryDoesNotOpen) {
  constexpr std::size_t kSize = 200000;
  std::vector<std::uint8_t> bytes(kSize);
  // The term i / 251 shifts the pattern slowly, so it does not repeat every 256 bytes and a
  // misplaced block is noticed.
  for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
  WriteFile("LONG.GIF", bytes);
  std::filesystem::create_directory("FOLDER.GIF");
  static std::vector<std::uint8_t> read;
  static std::size_t last_count;
  static bool folder_opened;
  read.clear();
  int code = RunBody([] {
    pc::File file;
    folder_opened = pc::OpenForReading(file, "FOLDER.GIF");
    if (!pc::OpenForReading(file, "LONG.GIF")) return 1;
    std::array<std::uint8_t, 1024> piece{};  // pieces of up to 1009 bytes
    // Sizes run 1, 14, 27 and so on, and are at most 996 + 13 = 1009, which fits the array. The
    // loop stops before a piece that would pass the end, since ReadExact ends the program on a
    // short read.
    for (std::size_t size = 1; read.size() + size <= kSize; size = size % 997 + 13) {
      pc::ReadExact(file, std::span(piece).first(size));
      read.insert(read.end(), piece.begin(), piece.begin() + static_cast<long>(size));
    }
    // Fewer bytes are left than the next piece would have had, so this returns a count below the
    // 1024 asked for.
    last_count = pc::ReadUpTo(file, piece);
    read.insert(read.end(), piece.begin(), piece.begin() + static_cast<long>(last_count));
    pc::Close(file);
    return pc::ReadUpTo(file, piece) == 0 && !file.IsOpen() ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(folder_opened);
  EXPECT_LT(last_count, 1010u);
  EXPECT_TRUE(read == bytes);
}

}  // namespace
}  // namespace rastron
