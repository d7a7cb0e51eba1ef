// The frames of a playing picture in a terminal: after the first, only the
// rows of cells whose picture changed are sent.
#include "platform/frontends/terminal/terminal_frames.h"

#include <chafa.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>

namespace rastron::pc {
namespace {

// The rows the cursor is sent to (1-based), one for each piece of picture.
std::set<int> RowsSent(const std::string& out) {
  std::set<int> rows;
  static const std::regex kCursorTo("\x1b\\[([0-9]+);[0-9]+H");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), kCursorTo); it != std::sregex_iterator(); ++it) {
    rows.insert(std::stoi((*it)[1]));
  }
  return rows;
}

TEST(TerminalFramesTest, OnlyTheRowsOfCellsThatChangedAreSentAgain) {
  struct Case {
    GraphicsKind kind;
    const char* name;
  };
  // 320x200 shown over 20 rows of 10 cells each: a cell row is 10 picture rows.
  const PictureArea area{4, 2, 40, 20, 8, 16};
  for (const Case& c : {Case{GraphicsKind::Sixel, "sixel"}, Case{GraphicsKind::Symbols256, "symbols"}}) {
    SCOPED_TRACE(c.name);
    auto image = std::make_unique<Image>();
    image->width = 320;
    image->height = 200;
    for (int i = 0; i < 320 * 200; ++i) image->pixels[static_cast<std::size_t>(i)] = (i / 320) * 0x010203u;
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    std::string first;
    EncodeFrameChange(*image, c.kind, area, info, true, first);
    // A square in picture rows 95 to 114: cell rows 9 to 11, terminal rows 12 to 14.
    for (int y = 95; y < 115; ++y) {
      for (int x = 100; x < 140; ++x) image->pixels[static_cast<std::size_t>(y * 320 + x)] = 0xFF0000;
    }
    std::string second;
    EncodeFrameChange(*image, c.kind, area, info, false, second);
    std::string same;
    EncodeFrameChange(*image, c.kind, area, info, false, same);
    std::string fresh;
    EncodeFrameChange(*image, c.kind, area, info, true, fresh);
    chafa_term_info_unref(info);
    if (c.kind == GraphicsKind::Sixel) {
      // One band for the whole first frame, one for the rows that changed.
      EXPECT_EQ(RowsSent(first), std::set<int>{3});
      EXPECT_EQ(RowsSent(second), std::set<int>{12});
      EXPECT_NE(second.find("\"1;1;320;48"), std::string::npos) << "a band of three rows of 16 pixels";
    } else {
      EXPECT_EQ(RowsSent(first).size(), 20u);
      EXPECT_FALSE(RowsSent(second).empty());
      for (int row : RowsSent(second)) EXPECT_TRUE(row >= 11 && row <= 15) << row;
    }
    EXPECT_TRUE(RowsSent(same).empty());
    EXPECT_EQ(RowsSent(fresh), RowsSent(first));
    EXPECT_LT(second.size(), first.size() / 3);
  }
}

}  // namespace
}  // namespace rastron::pc
