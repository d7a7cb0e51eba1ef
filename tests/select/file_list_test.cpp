// The GIF file list: the order of the sort, and the scan of real directories
// with their mixed-case, long, sub-directory and surplus entries.
#include "select/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "select/select_screen.h"

namespace rastron::testing {
namespace {

// Copies the names into a table, sorts that and reads the same number of entries back. The last
// index is inclusive, so three names are sorted as 0 to 2; callers pass at least one name.
std::vector<std::string> Sorted(const std::vector<std::string>& names) {
  FileListTable list;
  for (std::size_t k = 0; k < names.size(); ++k) list[k].Assign(names[k]);
  SortFileList(list, 0, static_cast<std::int16_t>(names.size() - 1));
  std::vector<std::string> out;
  for (std::size_t k = 0; k < names.size(); ++k) out.emplace_back(list[k].View());
  return out;
}

// n names NAME00.GIF, NAME01.GIF, ... in ascending order.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> names;
  // The zero keeps byte order equal to number order: without it NAME9.GIF would sort after
  // NAME10.GIF. This holds for n up to 100.
  for (int k = 0; k < n; ++k) names.push_back("NAME" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".GIF");
  return names;
}

TEST(SortFileListTest, SortsIntoPlainByteOrder) {
  std::vector<std::string> eighty = Numbered(80);
  std::vector<std::string> eighty_reversed(eighty.rbegin(), eighty.rend());
  std::vector<std::string> shuffled = eighty;
  // The rotation puts NAME37 first and NAME36 last, two ascending runs. The swap then breaks both
  // by exchanging NAME40 at 3 with NAME27 at 70.
  std::rotate(shuffled.begin(), shuffled.begin() + 37, shuffled.end());
  std::swap(shuffled[3], shuffled[70]);
  struct Case {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> expected;
  };
  // The order follows byte values: dot 0x2E, digit 1 0x31, A 0x41, a 0x61. Bytes must compare as
  // unsigned, or 0xC3 would count as negative and come before the ASCII names.
  const std::vector<Case> kCases{
      {"one name", {"ONLY.GIF"}, {"ONLY.GIF"}},
      {"dot before digit before letter", {"AB.GIF", "A1.GIF", "A.GIF"}, {"A.GIF", "A1.GIF", "AB.GIF"}},
      {"each order of three", {"A1.GIF", "AB.GIF", "A.GIF"}, {"A.GIF", "A1.GIF", "AB.GIF"}},
      {"already ordered", {"A.GIF", "A1.GIF", "AB.GIF"}, {"A.GIF", "A1.GIF", "AB.GIF"}},
      {"upper case before lower case", {"b.gif", "a.gif", "B.GIF", "A.GIF"}, {"A.GIF", "B.GIF", "a.gif", "b.gif"}},
      {"prefix before longer", {"AB.GIFX", "A", "AB.GIF", "AB"}, {"A", "AB", "AB.GIF", "AB.GIFX"}},
      {"bytes above 127 after ASCII", {"\xC3\xA9.gif", "z.gif", "\x01.gif"}, {"\x01.gif", "z.gif", "\xC3\xA9.gif"}},
      {"equal names", {"B.GIF", "A.GIF", "B.GIF", "A.GIF"}, {"A.GIF", "A.GIF", "B.GIF", "B.GIF"}},
      {"80 in order", eighty, eighty},
      {"80 reversed", eighty_reversed, eighty},
      {"80 shuffled", shuffled, eighty},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sorted(c.given), c.expected);
  }
}

TEST(SortFileListTest, SortsOnlyTheRangeGiven) {
  FileListTable list;
  const std::vector<std::string> names{"E", "D", "C", "B", "A"};
  for (std::size_t k = 0; k < names.size(); ++k) list[k].Assign(names[k]);
  // Both ends belong to the range: D C B at 1 to 3 become B C D, while E and A stay outside
  // although they are out of order.
  SortFileList(list, 1, 3);
  EXPECT_EQ(list[0].View(), "E");
  EXPECT_EQ(list[1].View(), "B");
  EXPECT_EQ(list[3].View(), "D");
  EXPECT_EQ(list[4].View(), "A");
}

TEST(SortFileListTest, KeepsNamesOfEveryLengthWhole) {
  // The second byte decides against "x.gif": the dot is below x, so the 255-byte name comes after
  // it and before "y.gif". Comparing whole strings also shows that no byte was cut off.
  const std::string longest(255, 'x');
  EXPECT_EQ(Sorted({"y.gif", longest, "x.gif"}), (std::vector<std::string>{"x.gif", longest, "y.gif"}));
}

// The scan run on the current directory; its outcome and the names listed.
struct ScanResult {
  ScanOutcome outcome;
  // Stays empty unless the outcome is NamesFound, because only then is the table read.
  std::vector<std::string> names;
};

// Takes the temporary directory and the file makers from SelectScreenTest but calls the scan
// directly, without the screen or any keys.
class ScanTest : public SelectScreenTest {
 protected:
  // Runs ScanFileList once on the current directory into scan_.
  void Scan() {
    // A fresh result for each call, so that names from an earlier scan in the same test cannot
    // remain in scan_.
    ScanResult result;
    RunBody([&result] {
      FileListTable list;
      std::uint8_t last_index = 0;
      result.outcome = ScanFileList(list, last_index);
      if (result.outcome == ScanOutcome::NamesFound) {
        // last_index is the index of the last name, not a count: 0 means one name. It cannot
        // express an empty list, which is why the outcome is checked first.
        for (int k = 0; k <= last_index; ++k) result.names.emplace_back(list[static_cast<std::size_t>(k)].View());
      }
      return 0;
    });
    scan_ = result;
  }

  ScanResult scan_;
};

TEST_F(ScanTest, ListsMatchingEntriesOfEveryKindAsTheDirectoryHoldsThem) {
  // The ending is matched in any case and must be the whole end of the name: "a.gifx" and
  // "a.gif.bak" have more after it, and "gif" has no dot.
  MakeFiles({"x.gif", "Y.GIF", "z.Gif", "notes.txt", "gif", "a.gifx", "a.gif.bak", "NOEXT"});
  // A directory whose name matches is listed like a file; choosing it fails only later, when it is
  // opened.
  std::filesystem::create_directory("OLD.GIF");
  std::filesystem::create_directory("other");
  Scan();
  EXPECT_EQ(scan_.outcome, ScanOutcome::NamesFound);
  EXPECT_EQ(scan_.names, (std::vector<std::string>{"OLD.GIF", "Y.GIF", "x.gif", "z.Gif"}));
}

TEST_F(ScanTest, OutcomesOfADirectoryWithoutMatchesAndOfOneThatIsGone) {
  MakeFiles({"picture.png"});
  Scan();
  EXPECT_EQ(scan_.outcome, ScanOutcome::NoneFound);

  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The process still stands in the directory when it is removed, so the scan cannot read it. That
  // must be told apart from a directory that merely holds no match.
  std::filesystem::remove(directory_ / "gone");
  Scan();
  EXPECT_EQ(scan_.outcome, ScanOutcome::OtherFailure);
}

TEST_F(ScanTest, OfMoreThanEightyNamesTheFirstEightyInSortOrderAreListed) {
  // Exactly 80 names is the largest list that loses nothing.
  for (const std::string& name : Numbered(80)) MakeFile(name);
  Scan();
  EXPECT_EQ(scan_.names, Numbered(80));

  // 120 names N000.GIF to N119.GIF made in an order unlike the sort's,
  // whatever order the directory then gives them in.
  std::filesystem::create_directory("more");
  std::filesystem::current_path("more");
  std::vector<std::string> all;
  for (int k = 0; k < 120; ++k)
    all.push_back("N" + std::string(k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k) + ".GIF");
  // 37 and 120 have no common factor, so the index visits each name once: N011, N048, N085, N002
  // and so on.
  for (std::size_t k = 0; k < all.size(); ++k) MakeFile(all[(k * 37 + 11) % all.size()]);
  Scan();
  // The surplus is dropped by sort order, not by order of arrival: N000 to N079 stay even where
  // the directory gives a later name first.
  EXPECT_EQ(scan_.names, std::vector<std::string>(all.begin(), all.begin() + 80));
}

TEST_F(ScanTest, KeepsLongAndNonAsciiNamesByteForByte) {
  // The first name is 251 + 4 = 255 bytes, the usual limit for a file name. The others hold UTF-8,
  // bytes that are not valid UTF-8, and a tab with an escape sequence; the scan must leave them
  // all unchanged.
  const std::vector<std::string> names{std::string(251, 'L') + ".gif", "caf\xC3\xA9.gif", "\xFF\xFE.GIF",
                                       "tab\tand\x1B[31m.gif"};
  for (const std::string& name : names) MakeFile(name);
  Scan();
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  EXPECT_EQ(scan_.names, expected);
}

}  // namespace
}  // namespace rastron::testing
