// The choice of picture protocol, the 4:3 area, the kitty encoding and the
// terminal's answer to the query.
#include "platform/frontends/terminal_picture.h"

#include <chafa.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "platform/frontends/terminal_query.h"

namespace rastron::pc {
namespace {

// Checks how a picture reaches a terminal, one step per test and with no real terminal: the facts
// about it select a GraphicsKind, its size in cells gives a PictureArea, and EncodePicture turns
// an image, a kind and an area into escape sequences. The last test covers the reverse direction,
// the terminal's reply bytes parsed into a TerminalAnswer. The tests share no state; KittyPixels
// undoes the kitty encoding so that pixels can be compared instead of compressed bytes.
TEST(TerminalPictureTest, ChoosesTheBestWayTheTerminalHas) {
  struct Case {
    const char* name;
    // Empty means no wish was expressed, so the facts decide. A named protocol wins over them:
    // kitty is expected inside tmux even with its flag false. "symbols" still leaves the number of
    // colours to the terminal.
    std::string_view requested;
    bool in_tmux, kitty, sixel, iterm2, direct_colour;
    int colours;
    GraphicsKind expected;
  };
  const Case kCases[] = {
      {"kitty", "", false, true, false, false, true, 256, GraphicsKind::Kitty},
      {"sixel before iTerm2", "", false, false, true, true, false, 256, GraphicsKind::Sixel},
      {"iTerm2", "", false, false, false, true, true, 256, GraphicsKind::Iterm2},
      {"true colour symbols", "", false, false, false, false, true, 256, GraphicsKind::SymbolsTruecolor},
      {"256 colours", "", false, false, false, false, false, 256, GraphicsKind::Symbols256},
      {"16 colours", "", false, false, false, false, false, 16, GraphicsKind::Symbols16},
      {"8 colours", "", false, false, false, false, false, 8, GraphicsKind::Symbols8},
      {"inside tmux, symbols", "", true, true, false, false, false, 256, GraphicsKind::Symbols256},
      {"asked for symbols", "symbols", false, false, true, false, true, 256, GraphicsKind::SymbolsTruecolor},
      {"asked for kitty", "kitty", true, false, false, false, false, 256, GraphicsKind::Kitty},
      {"asked for sixel", "sixel", false, true, false, false, false, 256, GraphicsKind::Sixel},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GraphicsFacts facts{c.requested, c.in_tmux, c.kitty, c.sixel, c.iterm2, c.direct_colour, c.colours};
    EXPECT_EQ(ChooseGraphics(facts), c.expected);
  }
}

TEST(TerminalPictureTest, PictureAreaKeepsTheMonitorsShapeAndIsCentred) {
  struct Case {
    const char* name;
    int columns, rows, cell_width, cell_height;
    PictureArea expected;
  };
  // The expected area is left column, top row, columns, rows, then the cell size. Square cells:
  // 200x60 cells of 10x10 are 2000x600 pixels, so the picture is 800 wide, 80 columns, with (200 -
  // 80) / 2 = 60 to its left. In the tiny terminal 8 pixels of width would want only 6 of height,
  // yet the area keeps one whole row.
  const Case kCases[] = {
      // 800x480 pixels is wider than 4:3: the full height, 640 pixels wide.
      {"wide terminal", 100, 30, 8, 16, {10, 0, 80, 30, 8, 16}},
      // 640x800 pixels is taller: the full width, 480 pixels high.
      {"tall terminal", 80, 50, 8, 16, {0, 10, 80, 30, 8, 16}},
      {"exactly 4:3", 80, 30, 8, 16, {0, 0, 80, 30, 8, 16}},
      {"square cells", 200, 60, 10, 10, {60, 0, 80, 60, 10, 10}},
      {"tiny terminal", 1, 1, 8, 16, {0, 0, 1, 1, 8, 16}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitPicture(c.columns, c.rows, c.cell_width, c.cell_height), c.expected);
  }
}

// The image data of a kitty picture: its chunks' base64 joined, decoded and
// inflated.
std::vector<std::uint8_t> KittyPixels(const std::string& bytes, std::size_t raw_size) {
  std::string base64;
  std::size_t at = 0;
  while ((at = bytes.find("\x1b_G", at)) != std::string::npos) {
    // The first semicolon ends the chunk's control keys; the data runs from there to the closing
    // ESC backslash.
    std::size_t data = bytes.find(';', at) + 1;
    std::size_t end = bytes.find("\x1b\\", data);
    base64 += bytes.substr(data, end - data);
    at = end;
  }
  gsize length = 0;
  guchar* packed = g_base64_decode(base64.c_str(), &length);
  std::vector<std::uint8_t> pixels(raw_size);
  // Capacity on the way in, bytes written on the way out, so comparing it afterwards also catches
  // data that is too short.
  uLongf size = raw_size;
  EXPECT_EQ(uncompress(pixels.data(), &size, packed, length), Z_OK);
  EXPECT_EQ(size, raw_size);
  g_free(packed);
  return pixels;
}

TEST(TerminalPictureTest, KittyPictureCarriesThePixelsCompressedAndScaledToTheArea) {
  auto image = std::make_unique<Image>();
  image->width = 320;
  image->height = 200;
  // The unsigned product wraps, and an odd factor keeps its low 24 bits different for every i
  // here, so a misplaced pixel shows up. Pixel 1 is 0x3779B1, expected as the bytes 37, 79, B1.
  for (int i = 0; i < 320 * 200; ++i)
    image->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  std::string out;
  EncodePicture(*image, GraphicsKind::Kitty, PictureArea{10, 0, 80, 30, 8, 16}, info, out);
  chafa_term_info_unref(info);
  // s and v are the image's own pixels, c and r the area's cells: the terminal does the scaling.
  EXPECT_NE(out.find("a=T,f=24,o=z,s=320,v=200,c=80,r=30,i=1,C=1,q=2"), std::string::npos);
  // m=0 marks the last chunk; without it the terminal would wait for more.
  EXPECT_NE(out.find("m=0;"), std::string::npos);
  std::vector<std::uint8_t> pixels = KittyPixels(out, 320 * 200 * 3);
  // The first two pixels, one in between and the last, 320 * 200 - 1.
  for (int i : {0, 1, 12345, 63999}) {
    SCOPED_TRACE(i);
    std::uint32_t p = image->pixels[static_cast<std::size_t>(i)];
    EXPECT_EQ(pixels[static_cast<std::size_t>(i * 3)], p >> 16);
    EXPECT_EQ(pixels[static_cast<std::size_t>(i * 3 + 1)], (p >> 8) & 0xFF);
    EXPECT_EQ(pixels[static_cast<std::size_t>(i * 3 + 2)], p & 0xFF);
  }
}

TEST(TerminalPictureTest, SymbolPictureRowsArePlacedInTheArea) {
  auto image = std::make_unique<Image>();
  image->width = 320;
  image->height = 200;
  image->pixels.fill(0xAA0000);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  std::string out;
  EncodePicture(*image, GraphicsKind::Symbols256, PictureArea{10, 2, 8, 3, 8, 16}, info, out);
  chafa_term_info_unref(info);
  // Cursor positions count from 1, the area from 0: top row 2 and column 10 become 3;11, and three
  // rows end at 5;11.
  for (const char* row : {"\x1b[3;11H", "\x1b[4;11H", "\x1b[5;11H"}) {
    // Skips the ESC, so a failure message doesn't move the cursor of whoever reads it.
    SCOPED_TRACE(row + 1);
    EXPECT_NE(out.find(row), std::string::npos);
  }
  EXPECT_EQ(out.find('\n'), std::string::npos);
}

TEST(TerminalQueryTest, ReadsTheAnswerToTheQuery) {
  struct Case {
    const char* name;
    std::string_view bytes;
    TerminalAnswer expected;
  };
  // The size report gives height before width: 6;20;10t is a cell 10 wide and 20 high. The cut-off
  // answer lists a 4 but lacks the final c, so neither sixel nor answered may be set.
  const Case kCases[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c", {true, false, 10, 20, true}},
      {"xterm with sixels", "\x1b[?63;1;2;4;6;9;15;22c", {false, true, 0, 0, true}},
      {"a VT100", "\x1b[?1;2c", {false, false, 0, 0, true}},
      {"4 as the first number is a class, not sixels", "\x1b[?4;6c", {false, false, 0, 0, true}},
      {"kitty refused the image", "\x1b_Gi=31;EINVAL\x1b\\\x1b[?62c", {false, false, 0, 0, true}},
      {"no answer", "", {}},
      {"a cut-off answer", "\x1b[?63;4", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalAnswer answer = ParseTerminalAnswer(c.bytes);
    EXPECT_EQ(answer.kitty, c.expected.kitty);
    EXPECT_EQ(answer.sixel, c.expected.sixel);
    EXPECT_EQ(answer.cell_width, c.expected.cell_width);
    EXPECT_EQ(answer.cell_height, c.expected.cell_height);
    EXPECT_EQ(answer.answered, c.expected.answered);
  }
}

}  // namespace
}  // namespace rastron::pc
