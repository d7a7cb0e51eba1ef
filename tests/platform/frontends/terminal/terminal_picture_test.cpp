// The choice of picture protocol, the 4:3 area, the kitty encoding and the
// terminal's answer to the query.
#include "platform/frontends/terminal/terminal_picture.h"

#include <chafa.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/frontends/terminal/terminal_query.h"
#include "platform/frontends/terminal/terminal_tmux.h"
#include "platform/render.h"

namespace rastron::pc {
namespace {

// Each row sets what is known of the terminal and names the one kind ChooseGraphics must pick.
// Without a request, sixel goes before iTerm2, and with no picture protocol the colours decide:
// direct colour first, then 256, 16 or 8.
TEST(TerminalPictureTest, ChoosesTheBestWayTheTerminalHas) {
  struct Case {
    const char* name;
    std::string_view requested;
    bool in_tmux, kitty, sixel, iterm2, direct_colour;
    int colours;
    GraphicsKind expected;
    // These two come after expected and default to false, so that only the rows about tmux
    // passthrough need to spell them out.
    bool tmux_passthrough = false, client_kitty = false;
  };
  // A protocol asked for by name is taken even when the terminal did not report it, while
  // "symbols" still leaves the colour depth to the other facts. Inside tmux a kitty answer alone
  // is not enough: the row with kitty set gives Symbols256. Kitty pictures there take both
  // tmux_passthrough and client_kitty, and with either one missing the choice falls back to
  // symbols.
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
      {"inside tmux, passed through to kitty", "", true, false, false, false, true, 256, GraphicsKind::Kitty, true,
       true},
      {"inside tmux, passthrough to another terminal", "", true, false, false, false, true, 256,
       GraphicsKind::SymbolsTruecolor, true, false},
      {"inside tmux in kitty, without passthrough", "", true, false, false, false, false, 256, GraphicsKind::Symbols256,
       false, true},
      {"inside tmux, asked for symbols", "symbols", true, false, false, false, false, 256, GraphicsKind::Symbols256,
       true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GraphicsFacts facts{c.requested, c.in_tmux,          c.kitty,       c.sixel, c.iterm2, c.direct_colour,
                        c.colours,   c.tmux_passthrough, c.client_kitty};
    EXPECT_EQ(ChooseGraphics(facts), c.expected);
  }
}

// FitPicture works in pixels and answers in cells. For 100 by 30 cells of 8 by 16, the height of
// 480 pixels allows a width of 640, which is 80 columns, and the 20 columns left over are halved
// into an offset of 10.
TEST(TerminalPictureTest, PictureAreaKeepsTheMonitorsShapeAndIsCentred) {
  struct Case {
    const char* name;
    int columns, rows, cell_width, cell_height;
    PictureArea expected;
  };
  // With square cells, 200 by 60 is 2000 by 600 pixels, so the picture is 800 pixels or 80 columns
  // wide and starts at column 60. In the one-cell terminal 4:3 of 8 pixels' width is 6 pixels,
  // less than a row of 16, yet the area must keep one row and not shrink to nothing.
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
  // Each chunk runs from its introducer to the string terminator, and its data starts after the
  // first semicolon, since the control keys before it are parted by commas. The search goes on
  // from the terminator, so the next match is the following chunk. The pieces must be joined
  // before decoding, as they are parts of one base64 text.
  while ((at = bytes.find("\x1b_G", at)) != std::string::npos) {
    std::size_t data = bytes.find(';', at) + 1;
    std::size_t end = bytes.find("\x1b\\", data);
    base64 += bytes.substr(data, end - data);
    at = end;
  }
  gsize length = 0;
  guchar* packed = g_base64_decode(base64.c_str(), &length);
  std::vector<std::uint8_t> pixels(raw_size);
  // uncompress takes the room in the buffer through size and leaves the number of bytes written
  // there. Data that inflates to more than raw_size fails the Z_OK check, and data that inflates
  // to less fails the check on size.
  uLongf size = raw_size;
  EXPECT_EQ(uncompress(pixels.data(), &size, packed, length), Z_OK);
  EXPECT_EQ(size, raw_size);
  // g_base64_decode hands over a buffer that the caller must release with g_free.
  g_free(packed);
  return pixels;
}

TEST(TerminalPictureTest, KittyPictureCarriesThePixelsCompressedAndScaledToTheArea) {
  auto image = std::make_unique<Image>();
  image->width = 320;
  image->height = 200;
  // The product wraps modulo 2^32, which unsigned arithmetic defines. As the multiplier is odd,
  // its low 24 bits differ for all 64000 pixels, so a pixel out of place cannot pass for its
  // neighbour. Pixel 1, for example, becomes 0x3779B1, whose three components differ too and so
  // show a swapped byte order.
  for (int i = 0; i < 320 * 200; ++i)
    image->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  // The fallback terminal description is a reference of the test's own, so it is released once the
  // picture is encoded.
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  std::string out;
  EncodePicture(*image, GraphicsKind::Kitty, PictureArea{10, 0, 80, 30, 8, 16}, info, out);
  chafa_term_info_unref(info);
  // The size in pixels, s and v, stays that of the image, while c and r give the area in cells:
  // the stretching from 320 by 200 to 4:3 is left to the terminal. With q=2 the terminal sends no
  // reply, which would otherwise arrive among the typed keys.
  EXPECT_NE(out.find("a=T,f=24,o=z,s=320,v=200,c=80,r=30,i=1,C=1,q=2"), std::string::npos);
  // m=0 marks the last chunk; without it the terminal would go on waiting for more data.
  EXPECT_NE(out.find("m=0;"), std::string::npos);
  std::vector<std::uint8_t> pixels = KittyPixels(out, 320 * 200 * 3);
  // The first two pixels, one from the middle and the last, 320 * 200 - 1, so that a shift or a
  // lost tail shows.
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
  // The area's offsets count from 0 and the terminal's positions from 1, row before column. Left
  // 10 and top 2 therefore give column 11 and rows 3 to 5 for a picture three rows high.
  for (const char* row : {"\x1b[3;11H", "\x1b[4;11H", "\x1b[5;11H"}) {
    // Skips the Escape byte, so that the trace prints as plain text.
    SCOPED_TRACE(row + 1);
    EXPECT_NE(out.find(row), std::string::npos);
  }
  // Every row is placed by its own cursor position. A line feed could scroll the screen when the
  // picture reaches the last line.
  EXPECT_EQ(out.find('\n'), std::string::npos);
}

// ParseTerminalAnswer parts one run of bytes into the terminal's answers and the keys typed
// meanwhile. The device attributes answer, the one that ends in c, is what sets answered; the
// other answers only fill in their fields.
TEST(TerminalQueryTest, ReadsTheAnswerToTheQuery) {
  struct Case {
    const char* name;
    std::string_view bytes;
    bool kitty, sixel;
    int cell_width, cell_height, area_width, area_height;
    bool answered;
    std::string_view typed;
  };
  // Sizes arrive height first: "6;20;10t" is a cell 10 wide and 20 high, and "4;520;600t" an area
  // 600 wide and 520 high. Sixels are a 4 after the first number of the device attributes, so
  // "?63;4c" has them and "?4;6c" does not. An answer cut off at the end is dropped and not passed
  // on as typed keys, but an Escape directly before another Escape is a key.
  const Case kCases[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c", true, false, 10, 20, 0, 0, true, ""},
      {"xterm with sixels", "\x1b[?63;1;2;4;6;9;15;22c", false, true, 0, 0, 0, 0, true, ""},
      {"the text area's size alone", "\x1b[4;520;600t\x1b[?63;4c", false, true, 0, 0, 600, 520, true, ""},
      {"a VT100", "\x1b[?1;2c", false, false, 0, 0, 0, 0, true, ""},
      {"4 as the first number is a class, not sixels", "\x1b[?4;6c", false, false, 0, 0, 0, 0, true, ""},
      {"kitty refused the image", "\x1b_Gi=31;EINVAL\x1b\\\x1b[?62c", false, false, 0, 0, 0, 0, true, ""},
      {"no answer", "", false, false, 0, 0, 0, 0, false, ""},
      {"a cut-off answer", "\x1b[?63;4", false, false, 0, 0, 0, 0, false, ""},
      // Keys typed before, among and after the answers are kept, in order,
      // the sequences of function keys whole.
      {"a key typed before the answer", "x\x1b[6;16;8t\x1b[?62c", false, false, 8, 16, 0, 0, true, "x"},
      {"keys among the answers", "\x1b_Gi=31;OK\x1b\\a\x1b[Ab\x1b[?62;4c", true, true, 0, 0, 0, 0, true, "a\x1b[Ab"},
      {"keys after the answer", "\x1b[?62c\x1b[1;5Dq", false, false, 0, 0, 0, 0, true, "\x1b[1;5Dq"},
      {"an Escape before the answer", "\x1b\x1b[?62c", false, false, 0, 0, 0, 0, true, "\x1b"},
      {"UTF-8 typed with a cut-off answer", "\xc3\xa9\x1b[?62c\x1b[6;1", false, false, 0, 0, 0, 0, true, "\xc3\xa9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalAnswer answer = ParseTerminalAnswer(c.bytes);
    EXPECT_EQ(answer.kitty, c.kitty);
    EXPECT_EQ(answer.sixel, c.sixel);
    EXPECT_EQ(answer.cell_width, c.cell_width);
    EXPECT_EQ(answer.cell_height, c.cell_height);
    EXPECT_EQ(answer.area_width, c.area_width);
    EXPECT_EQ(answer.area_height, c.area_height);
    EXPECT_EQ(answer.answered, c.answered);
    EXPECT_EQ(answer.Typed(), c.typed);
  }
}

TEST(TerminalQueryTest, AnAnswerForColour255SaysTheTerminalHas256Colours) {
  struct Case {
    const char* name;
    std::string_view bytes;
    bool colours_256;
    std::string_view typed;
  };
  // Only the reply for colour 255 counts; the one for colour 15 is no answer to the query and
  // stays among the typed bytes. The literal with keys on either side is split because b is a
  // hexadecimal digit and would otherwise become part of the \x07 escape.
  const Case kCases[] = {
      {"ended by BEL", "\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b[?64;1c", true, ""},
      {"ended by ST", "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?64;1c", true, ""},
      {"keys on either side",
       "a\x1b]4;255;rgb:eeee/eeee/eeee\x07"
       "b\x1b[?64;1c",
       true, "ab"},
      {"no answer for it", "\x1b[?62;22c", false, ""},
      {"another colour's answer is not it", "\x1b]4;15;rgb:ffff/ffff/ffff\x07\x1b[?62c", false,
       "\x1b]4;15;rgb:ffff/ffff/ffff\x07"},
      {"cut off by the time-out", "\x1b[?62c\x1b]4;255;rgb:ee", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalAnswer answer = ParseTerminalAnswer(c.bytes);
    EXPECT_EQ(answer.colours_256, c.colours_256);
    // Holds for the cut-off row as well, since its device attributes came before the colour reply
    // that was broken off.
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.Typed(), c.typed);
  }
}

TEST(TerminalTmuxFactsTest, ReadsWhatTmuxSaysOfThePaneAndItsClient) {
  struct Case {
    const char* name;
    std::string_view line;
    bool answered;
    std::string_view client;
    bool rgb, passthrough;
    int left, top;
  };
  // The line has seven fields parted by tabs: the client's terminal, its features, passthrough,
  // the pane's left and top, the status setting and its position. Passthrough is on for "1", "on"
  // and "all". Status lines at the top push the pane down, so a top of 5 with status "on" becomes
  // 6, and 0 with status "2" becomes 2; at the bottom they add nothing. A line with only five
  // fields counts as no answer at all.
  const Case kCases[] = {
      {"kitty, passthrough on", "xterm-kitty\t256,bpaste,RGB,title\t1\t0\t0\ton\tbottom\n", true, "xterm-kitty", true,
       true, 0, 0},
      {"a pane to the right, below", "xterm-256color\t256,title\t0\t41\t12\toff\ttop\n", true, "xterm-256color", false,
       false, 41, 12},
      {"passthrough of every pane", "foot\tRGB\tall\t0\t0\ton\tbottom", true, "foot", true, true, 0, 0},
      {"RGB only as a whole feature", "x\tnoRGB,RGBx\ton\t0\t0\ton\tbottom", true, "x", false, true, 0, 0},
      {"one status line above", "x\t\t1\t0\t5\ton\ttop", true, "x", false, true, 0, 6},
      {"two status lines above", "x\t\t1\t3\t0\t2\ttop", true, "x", false, true, 3, 2},
      {"an answer of older tmux, without the status", "x\t\t1\t0\t0", false, "", false, false, 0, 0},
      {"no client attached", "\t\t1\t0\t0\ton\tbottom\n", true, "", false, true, 0, 0},
      {"not tmux's answer", "no server running on /tmp/tmux-0/default\n", false, "", false, false, 0, 0},
      {"nothing", "", false, "", false, false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TmuxFacts facts = ParseTmuxAnswer(c.line);
    EXPECT_EQ(facts.answered, c.answered);
    EXPECT_EQ(facts.ClientTerminal(), c.client);
    EXPECT_EQ(facts.client_rgb, c.rgb);
    EXPECT_EQ(facts.passthrough, c.passthrough);
    EXPECT_EQ(facts.pane_left, c.left);
    EXPECT_EQ(facts.pane_top, c.top);
  }
}

// tmux ends a passthrough sequence at the first lone Escape and backslash. Each Escape within the
// command is therefore doubled, its own terminator included, and a single terminator then closes
// the wrapping. Two commands give two wrappings, not one around both.
TEST(TerminalTmuxFactsTest, EachKittyCommandIsWrappedWithItsEscapesDoubled) {
  std::string out;
  PassThroughTmux("\x1b_Ga=T,m=1;AAAA\x1b\\\x1b_Gm=0;BB\x1b\\", out);
  EXPECT_EQ(out,
            "\x1bPtmux;\x1b\x1b_Ga=T,m=1;AAAA\x1b\x1b\\\x1b\\"
            "\x1bPtmux;\x1b\x1b_Gm=0;BB\x1b\x1b\\\x1b\\");
}

// The query over a pseudo-terminal whose other end answers as a terminal
// would: the answer to the device attributes, which every terminal gives,
// ends the wait, whatever else the terminal answers; the time-out is for a
// terminal that answers nothing.
TEST(TerminalPictureTest, TheDeviceAttributesAnswerEndsTheQuery) {
  struct Case {
    const char* name;
    std::string_view reply;
    bool sixel;
  };
  const Case kCases[] = {
      {"every question answered", "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c", true},
      {"the device attributes alone", "\x1b[?62;22c", false},
  };
  // Long enough that a query that waited for it would be plain to see.
  constexpr int kTimeoutMs = 20000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int terminal = -1, program = -1;
    ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, nullptr), 0);
    // The lambda captures by reference, so the thread must be joined before the row's variables go
    // out of scope and before the descriptors it uses are closed.
    std::thread answering([&] {
      std::string asked;
      std::array<char, 256> chunk{};
      // The query may arrive in several reads, so the bytes are gathered and the whole text
      // searched each time. The reply is held back until the device attributes request has been
      // seen.
      while (asked.find("\x1b[c") == std::string::npos) {
        ssize_t n = read(terminal, chunk.data(), chunk.size());
        if (n <= 0) return;
        asked.append(chunk.data(), static_cast<std::size_t>(n));
      }
      EXPECT_EQ(write(terminal, c.reply.data(), c.reply.size()), static_cast<ssize_t>(c.reply.size()));
    });
    auto start = std::chrono::steady_clock::now();
    // The program's end of the pseudo-terminal serves for both reading and writing, as a real
    // terminal does.
    TerminalAnswer answer = QueryTerminal(program, program, kTimeoutMs);
    auto waited = std::chrono::steady_clock::now() - start;
    answering.join();
    close(program);
    close(terminal);
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.sixel, c.sixel);
    // Half the time-out, 10 seconds, leaves ample room for a slow machine, yet a query that sat
    // out its full wait would still fail.
    EXPECT_LT(waited, std::chrono::milliseconds(kTimeoutMs / 2));
  }
}

// ---------------------------------------------------------------- symbols as pictures

// How much of pixel (x, y) of a cell 8 by 8 pixels a block element inks: 1,
// 0, or a share for the shades.
double Ink(gunichar symbol, int x, int y) {
  if (symbol == ' ') return 0;
  if (symbol == 0x2588) return 1;
  // The code's distance from 0x2580 is the number of eighths inked from the bottom: 0x2583 inks 3,
  // the rows 5 to 7.
  if (symbol >= 0x2581 && symbol <= 0x2587) return y >= 8 - static_cast<int>(symbol - 0x2580) ? 1 : 0;
  // Here the distance from 0x2588 is the number of eighths missing on the right: 0x2589 inks 7
  // columns and 0x258F only the first.
  if (symbol >= 0x2589 && symbol <= 0x258F) return x < 8 - static_cast<int>(symbol - 0x2588) ? 1 : 0;
  // The quadrants, upper left, upper right, lower left, lower right.
  bool upper = y < 4, left = x < 4;
  int quadrant = (upper ? 0 : 2) + (left ? 0 : 1);
  // One mask for each symbol from 0x2596 on, with bit 0 for the upper left quadrant, bit 1 upper
  // right, bit 2 lower left and bit 3 lower right. 0x259A, at index 4, has 0b1001: upper left and
  // lower right. The range check below must come before the lookup to keep the index within the
  // table.
  constexpr std::array<int, 10> kQuadrants{0b0100, 0b1000, 0b0001, 0b1101, 0b1001,
                                           0b0111, 0b1011, 0b0010, 0b0110, 0b1110};
  if (symbol >= 0x2596 && symbol <= 0x259F) return (kQuadrants[symbol - 0x2596] >> quadrant) & 1;
  switch (symbol) {
    case 0x2580: return upper ? 1 : 0;
    case 0x2590: return left ? 0 : 1;
    case 0x2591: return 0.25;
    case 0x2592: return 0.5;
    case 0x2593: return 0.75;
    case 0x2594: return y == 0 ? 1 : 0;
    case 0x2595: return x == 7 ? 1 : 0;
    default: ADD_FAILURE() << "a symbol that is no block element: " << std::hex << symbol; return 0.5;
  }
}

std::uint32_t Channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// The mean difference, per colour component, between image and the symbols
// frame of columns by rows cells in canvas, the frame drawn as 8 by 8 pixels
// a cell and compared pixel for pixel with the image stretched to it.
double CanvasError(const Image& image, ChafaCanvas* canvas, int columns, int rows) {
  double total = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      gunichar symbol = chafa_canvas_get_char_at(canvas, column, row);
      gint ink = 0, paper = 0;
      chafa_canvas_get_colors_at(canvas, column, row, &ink, &paper);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          double share = Ink(symbol, x, y);
          // Takes the image pixel under the centre of the drawn pixel, in whole numbers; the
          // doubling and the 1 stand for the half pixel. With 80 columns over a 320-pixel image,
          // drawn pixel 3 gives 7 * 320 / 1280 = 1, and the last, 639, gives 319, so the result
          // stays inside the image.
          int sx = ((column * 8 + x) * 2 + 1) * image.width / (columns * 16);
          int sy = ((row * 8 + y) * 2 + 1) * image.height / (rows * 16);
          for (int shift : {16, 8, 0}) {
            // A shade counts as an even mix of the two colours over the whole cell, not as the
            // dots a font would draw.
            double drawn = share * Channel(static_cast<std::uint32_t>(ink), shift) +
                           (1 - share) * Channel(static_cast<std::uint32_t>(paper), shift);
            total += std::abs(drawn - Channel(image.At(sx, sy), shift));
          }
        }
      }
    }
  }
  // 64 pixels a cell and 3 components a pixel make the result a mean on the scale of 0 to 255,
  // which can be compared between frames of different sizes.
  return total / (columns * rows * 64 * 3);
}

// The same for the frame that libchafa draws of image with config, given
// the pixels as plain RGB.
double FrameError(const Image& image, ChafaCanvasConfig* config) {
  int columns = 0, rows = 0;
  chafa_canvas_config_get_geometry(config, &columns, &rows);
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < image.width * image.height; ++i) {
    // Spreads each packed pixel into red, green and blue bytes without padding, which is why the
    // row stride given to libchafa is three times the width.
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(Channel(image.pixels[i], shift)));
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), image.width, image.height, image.width * 3);
  double error = CanvasError(image, canvas, columns, rows);
  chafa_canvas_unref(canvas);
  return error;
}

// A picture with smooth areas, hard edges and fine detail.
std::unique_ptr<Image> TestPicture() {
  auto image = std::make_unique<Image>();
  image->width = 320;
  image->height = 200;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      int dx = x - 160, dy = y - 100;
      // The disc, of radius 70 about the centre, lies wholly inside the picture and gives the hard
      // edge.
      bool disc = dx * dx + dy * dy < 70 * 70;
      std::uint32_t r = static_cast<std::uint32_t>(x * 255 / 319), g = static_cast<std::uint32_t>(y * 255 / 199);
      // Only blue carries the disc and, outside it, a checkerboard of 4 by 4 pixel squares; red
      // and green are smooth ramps that reach 255 at the right and bottom edges.
      std::uint32_t b = disc ? 230u : ((x / 4 + y / 4) % 2 == 0 ? 40u : 160u);
      image->pixels[static_cast<std::size_t>(y * image->width + x)] = (r << 16) | (g << 8) | b;
    }
  }
  return image;
}

// The cheaper symbols frame the program sends, as it hands libchafa the
// pixels, looks as close to the picture as the frame of libchafa's own
// default effort.
TEST(TerminalPictureTest, TheCheaperSymbolsFrameIsAsCloseToThePicture) {
  auto image = TestPicture();
  // 1770 by 1000 pixels is wider than 4:3, so the height is the limit.
  PictureArea area = FitPicture(177, 50, 10, 20);
  ChafaCanvasConfig* ours = NewCanvasConfig(GraphicsKind::SymbolsTruecolor, area);
  // Copies of one configuration, so that the frames share geometry and colours and differ only in
  // the setting changed on each copy.
  ChafaCanvasConfig* thorough = chafa_canvas_config_copy(ours);
  chafa_canvas_config_set_work_factor(thorough, 0.5f);
  // Half blocks alone: a frame that is visibly coarser.
  ChafaCanvasConfig* coarse = chafa_canvas_config_copy(ours);
  // A new symbol map is empty, so the coarse frame has only the half blocks added here. The
  // configuration keeps its own copy of the map, which can then be released.
  ChafaSymbolMap* halves = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(halves, CHAFA_SYMBOL_TAG_HHALF);
  chafa_canvas_config_set_symbol_map(coarse, halves);
  chafa_symbol_map_unref(halves);
  double our_error =
      CanvasError(*image, DrawnCanvas(*image, GraphicsKind::SymbolsTruecolor, area), area.columns, area.rows);
  double thorough_error = FrameError(*image, thorough);
  double coarse_error = FrameError(*image, coarse);
  for (ChafaCanvasConfig* config : {ours, thorough, coarse}) chafa_canvas_config_unref(config);
  RecordProperty("error", std::to_string(our_error) + " against " + std::to_string(thorough_error));
  std::printf("mean error per component: %.2f, at libchafa's default effort %.2f, half blocks alone %.2f\n", our_error,
              thorough_error, coarse_error);
  // The allowance is 5 per cent and a fixed 0.25: against a thorough error of 10, ours must stay
  // below 10.75. The fixed part keeps the limit from becoming too tight when both errors are
  // small.
  EXPECT_LT(our_error, thorough_error * 1.05 + 0.25);
  // The comparison itself tells a coarser frame.
  EXPECT_GT(coarse_error, thorough_error + 0.5) << coarse_error;
}

}  // namespace
}  // namespace rastron::pc
