// The frames of a playing picture in a terminal: after the first, only the
// part of the picture that changed is sent.
#include "platform/frontends/terminal/terminal_frames.h"

#include <chafa.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

// The data of the kitty commands in out, base64-decoded and uncompressed.
std::string KittyData(const std::string& out) {
  std::string text;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    std::size_t start = out.find(';', at) + 1;
    text += out.substr(start, out.find("\x1b\\", start) - start);
  }
  gsize length = 0;
  guchar* packed = g_base64_decode(text.c_str(), &length);
  std::string bytes(320 * 200 * 3, '\0');
  uLongf size = bytes.size();
  if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &size, packed, length) != Z_OK) size = 0;
  g_free(packed);
  bytes.resize(size);
  return bytes;
}

TEST(TerminalFramesTest, KittyIsSentTheRectangleThatChangedOverThePictureItHolds) {
  struct Rect {
    int x, y, width, height;
  };
  struct Case {
    const char* name;
    std::vector<Rect> painted;
    std::string keys;  // of the change sent
  };
  const Case kCases[] = {
      {"one square", {{100, 95, 40, 20}}, "a=f,r=1,X=1,f=24,o=z,x=100,y=95,s=40,v=20,i=1,q=2"},
      {"two apart: the rectangle round both",
       {{10, 5, 2, 2}, {300, 150, 20, 50}},
       "a=f,r=1,X=1,f=24,o=z,x=10,y=5,s=310,v=195,i=1,q=2"},
      {"one pixel", {{0, 199, 1, 1}}, "a=f,r=1,X=1,f=24,o=z,x=0,y=199,s=1,v=1,i=1,q=2"},
  };
  const PictureArea area{4, 2, 40, 20, 8, 16};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto image = std::make_unique<Image>();
    image->width = 320;
    image->height = 200;
    for (int i = 0; i < 320 * 200; ++i) image->pixels[static_cast<std::size_t>(i)] = (i / 320) * 0x010203u;
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    std::string first;
    EncodeFrameChange(*image, GraphicsKind::Kitty, area, info, true, first);
    EXPECT_NE(first.find("a=T,f=24,o=z,s=320,v=200,c=40,r=20,i=1"), std::string::npos);
    for (const Rect& r : c.painted) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) image->pixels[static_cast<std::size_t>(y * 320 + x)] = 0xFF0000;
      }
    }
    std::string second;
    EncodeFrameChange(*image, GraphicsKind::Kitty, area, info, false, second);
    EXPECT_EQ(second.substr(0, 3 + c.keys.size()), "\x1b_G" + c.keys) << second.substr(0, 80);
    // The rectangle's pixels, as the frame has them.
    const Rect bounds = [&] {
      Rect b{320, 200, 0, 0};
      int right = 0, bottom = 0;
      for (const Rect& r : c.painted) {
        b.x = std::min(b.x, r.x), b.y = std::min(b.y, r.y);
        right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
      }
      b.width = right - b.x, b.height = bottom - b.y;
      return b;
    }();
    std::string want;
    for (int y = bounds.y; y < bounds.y + bounds.height; ++y) {
      for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
        std::uint32_t p = image->At(x, y);
        want += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      }
    }
    EXPECT_TRUE(KittyData(second) == want);
    std::string same;
    EncodeFrameChange(*image, GraphicsKind::Kitty, area, info, false, same);
    EXPECT_EQ(same, "");
    std::string fresh;
    EncodeFrameChange(*image, GraphicsKind::Kitty, area, info, true, fresh);
    chafa_term_info_unref(info);
    EXPECT_NE(fresh.find("a=T,"), std::string::npos);
  }
}

}  // namespace
}  // namespace rastron::pc
