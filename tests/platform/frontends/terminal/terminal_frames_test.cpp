// The frames of a playing picture in a terminal: after the first, only the
// part of the picture that changed is sent.
#include "platform/frontends/terminal/terminal_frames.h"

#include <chafa.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace rastron::pc {
namespace {

// A 320x200 picture in bands that darken row by row, each column a shade
// apart in blue when across is set.
std::unique_ptr<Image> BandedPicture(bool across) {
  auto image = std::make_unique<Image>();
  image->width = 320;
  image->height = 200;
  for (int i = 0; i < 320 * 200; ++i) {
    image->pixels[static_cast<std::size_t>(i)] = (i / 320) * 0x010203u + (across ? i % 320 : 0);
  }
  return image;
}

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
    auto image = BandedPicture(false);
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

// The look of the cells a terminal shows after out, by row and column
// (1-based): from the cursor moves, the colour settings and the characters
// libchafa prints. A blank shows its background alone.
std::map<std::pair<int, int>, std::string> CellsShown(const std::string& out) {
  std::map<std::pair<int, int>, std::string> cells;
  int row = 1, column = 1;
  std::string foreground, background;
  bool reverse = false;
  auto set = [&](const std::vector<std::string>& fields) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const int code = fields[f].empty() ? 0 : std::stoi(fields[f]);
      if (code == 0) {
        foreground.clear(), background.clear(), reverse = false;
      } else if (code == 7) {
        reverse = true;
      } else if ((code == 38 || code == 48) && f + 1 < fields.size()) {
        const std::size_t count = fields[f + 1] == "5" ? 2 : 4;
        std::string value;
        for (std::size_t k = f + 1; k <= f + count && k < fields.size(); ++k) value += fields[k] + ":";
        (code == 38 ? foreground : background) = value;
        f += count;
      } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
        foreground = fields[f];
      } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
        background = std::to_string(code - 10);
      }
    }
  };
  for (std::size_t at = 0; at < out.size();) {
    if (out[at] == '\x1b' && at + 1 < out.size() && out[at + 1] == '[') {
      const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
      const std::string params = out.substr(at + 2, end - at - 2);
      std::vector<std::string> fields;
      std::size_t from = 0;
      for (std::size_t semi; (semi = params.find(';', from)) != std::string::npos; from = semi + 1) {
        fields.push_back(params.substr(from, semi - from));
      }
      fields.push_back(params.substr(from));
      if (out[end] == 'H') {
        row = std::stoi(fields[0]), column = std::stoi(fields[1]);
      } else if (out[end] == 'm') {
        set(fields);
      } else {
        ADD_FAILURE() << "a sequence the cells do not follow: " << out[end];
      }
      at = end + 1;
      continue;
    }
    const std::size_t size = (out[at] & 0x80) == 0      ? 1
                             : (out[at] & 0xE0) == 0xC0 ? 2
                             : (out[at] & 0xF0) == 0xE0 ? 3
                                                        : 4;
    const std::string character = out.substr(at, size);
    const std::string& fore = reverse ? background : foreground;
    const std::string& back = reverse ? foreground : background;
    cells[{row, column}] = character == " " ? "blank on " + back : character + " " + fore + " on " + back;
    ++column;
    at += size;
  }
  return cells;
}

TEST(TerminalFramesTest, SymbolsSentForTheChangedCellsAloneShowTheFrameAsTheWholeFrameDoes) {
  const PictureArea area{4, 2, 40, 20, 8, 16};
  // (With 16 colours or fewer libchafa evens out the colours of the whole
  // canvas first, so there no cell's look is its own alone.)
  for (GraphicsKind kind : {GraphicsKind::SymbolsTruecolor, GraphicsKind::Symbols256}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto image = BandedPicture(true);
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    std::string first;
    EncodeFrameChange(*image, kind, area, info, true, first);
    std::map<std::pair<int, int>, std::string> shown = CellsShown(first);
    EXPECT_EQ(shown.size(), 40u * 20u);
    // A disc in picture rows 80 to 119, columns 150 to 189: about its cells
    // alone are sent again.
    for (int y = 80; y < 120; ++y) {
      for (int x = 150; x < 190; ++x) {
        if ((x - 170) * (x - 170) + (y - 100) * (y - 100) < 400) {
          image->pixels[static_cast<std::size_t>(y * 320 + x)] = 0xFFD040;
        }
      }
    }
    std::string change;
    EncodeFrameChange(*image, kind, area, info, false, change);
    std::string whole;
    EncodeFrameChange(*image, kind, area, info, true, whole);
    chafa_term_info_unref(info);
    std::map<std::pair<int, int>, std::string> changed = CellsShown(change);
    EXPECT_LE(changed.size(), 8u * 6u);
    for (const auto& [cell, look] : changed) shown[cell] = look;
    const std::map<std::pair<int, int>, std::string> want = CellsShown(whole);
    int wrong = 0;
    for (const auto& [cell, look] : want) {
      if (shown[cell] != look && wrong++ < 3) {
        ADD_FAILURE() << "cell " << cell.second << "," << cell.first << ": " << shown[cell] << " not " << look;
      }
    }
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
    auto image = BandedPicture(false);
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
