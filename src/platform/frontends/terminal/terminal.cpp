// The terminal front-end: the text screen through ncursesw, pictures through
// kitty graphics, sixels, iTerm2 images or colour symbols, keys decoded into
// the PC's codes, and the speaker through SDL audio, loaded beside the
// first screens.
#define NCURSES_WIDECHAR 1
#include <chafa.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <span>
#include <tuple>

#include "platform/cp437.h"
#include "platform/frontends/module_side.h"
#include "platform/frontends/terminal/terminal_colours.h"
#include "platform/frontends/terminal/terminal_frames.h"
#include "platform/frontends/terminal/terminal_keys.h"
#include "platform/frontends/terminal/terminal_picture.h"
#include "platform/frontends/terminal/terminal_query.h"
#include "platform/frontends/terminal/terminal_restore.h"
#include "platform/frontends/terminal/terminal_terminfo.h"
#include "platform/frontends/terminal/terminal_tmux.h"
#include "platform/frontends/terminal_device.h"
#include "platform/frontends/terminal_module.h"
#include "platform/pc.h"
#include "platform/render.h"

extern char** environ;

namespace rastron::pc {
namespace {

// How long an Escape waits for the rest of a key's sequence.
constexpr int kEscapeDelayMs = 25;
// How long the terminal has to answer the query of its abilities, and the
// tmux server to answer for the pane and its client. Terminals answer the
// query's last part at once, which ends the wait; the limit is for a slow
// link or a busy machine, where an answer cut off would be read as keys.
constexpr int kQueryTimeoutMs = 1000;
constexpr int kTmuxTimeoutMs = 500;
// Shortest time between two redraws while the program only polls the keys.
constexpr std::int64_t kPollRedrawMs = 40;
// How long one wait for a key lasts before the flags are looked at again.
constexpr int kKeyWaitSliceMs = 250;
// A cell's size in pixels when the terminal does not say.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// The text screen's colours where the terminal is larger than 80 by 25.
constexpr std::uint8_t kBorderAttribute = 0x07;
// The fewest rows the text screen is shown in: all 25 rows but one.
constexpr int kLeastRows = kTextRows - 1;
// The most lines the request to enlarge the terminal is folded into.
constexpr std::size_t kRequestLines = 64;

// What was last shown, to see whether the display changed: of its mode only,
// and all zeros until then, in the module's bss.
constinit Display Shown{.text = kZeroCells, .cursor_shape = 0, .ega_height = 0};
// The picture of the display the renderer draws.
Image Picture;

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The user's locale where its characters are UTF-8; else (a locale named
// but not installed, LANG=C, no LANG at all) the C library's C.UTF-8 for the
// characters. False when no UTF-8 locale can be had.
bool SetUtf8Locale() {
  if (std::setlocale(LC_ALL, "") != nullptr && CodesetIsUtf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && CodesetIsUtf8();
}

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

// Whether the environment says that the terminal shows 24-bit colour.
bool ColourTermSaysDirect() {
  std::string_view colour_term = Environment("COLORTERM");
  return colour_term == "truecolor" || colour_term == "24bit";
}

// Whether the terminal type of tmux's client is one that speaks kitty
// graphics, as libchafa's database knows the types.
bool SpeaksKitty(std::string_view terminal) {
  if (terminal.empty()) return false;
  std::string term = "TERM=" + std::string(terminal);
  std::array<gchar*, 2> env{term.data(), nullptr};
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), env.data());
  bool kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  chafa_term_info_unref(info);
  return kitty;
}

// Whether the terminal is gone: its input hung up or broken.
bool TerminalHungUp() {
  pollfd input{FindTerminal().input, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A character in its own background colour cannot be seen.
bool Hidden(const TextCell& cell) { return (cell.attribute & 15) == ((cell.attribute >> 4) & 7); }

// Whether the cell shows a character, not a blank.
bool ShowsText(const TextCell& cell) {
  return !Hidden(cell) && cell.code != ' ' && cell.code != 0 && cell.code != 0xFF;
}

// Breaks text into lines of at most width characters at its spaces (a word
// longer than a line is cut); the number of lines, of which at most
// lines.size() are kept.
int FoldText(std::string_view text, int width, std::span<std::string_view> lines) {
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  int count = 0;
  while (!text.empty()) {
    std::size_t length = std::min(text.size(), limit);
    if (length < text.size() && text[length] != ' ') {
      std::size_t space = text.substr(0, length).rfind(' ');
      if (space != std::string_view::npos && space > 0) length = space;
    }
    if (static_cast<std::size_t>(count) < lines.size()) lines[static_cast<std::size_t>(count)] = text.substr(0, length);
    ++count;
    text.remove_prefix(length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return count;
}

// A key sequence that terminals send whatever their terminal type says.
struct CommonKey {
  const char* sequence;
  int key;
};

// Home and End as the various terminals send them, in both cursor modes,
// and the arrows in the normal mode (that of keys typed before curses sets
// the keypad's mode).
constexpr std::array<CommonKey, 12> kCommonKeys{{
    {"\x1b[A", KEY_UP},
    {"\x1b[B", KEY_DOWN},
    {"\x1b[C", KEY_RIGHT},
    {"\x1b[D", KEY_LEFT},
    {"\x1b[1~", KEY_HOME},
    {"\x1b[7~", KEY_HOME},
    {"\x1b[H", KEY_HOME},
    {"\x1bOH", KEY_HOME},
    {"\x1b[4~", KEY_END},
    {"\x1b[8~", KEY_END},
    {"\x1b[F", KEY_END},
    {"\x1bOF", KEY_END},
}};

// A curses screen on the terminal: on standard input and output, or on the
// terminal found while they are redirected.
// type names the terminal type, or is empty for TERM's.
SCREEN* NewScreen(const TerminalDevice& terminal, const std::string& type) {
  const char* name = type.empty() ? nullptr : type.c_str();
  if (terminal.input == STDIN_FILENO && terminal.output == STDOUT_FILENO) return newterm(name, stdout, stdin);
  // Streams of their own over the descriptors, opened once for the run.
  static FILE* const output = fdopen(terminal.output, "w");
  static FILE* const input = fdopen(terminal.input, "r");
  if (output == nullptr || input == nullptr) return nullptr;
  return newterm(name, output, input);
}

// Teaches curses the sequences its terminal description may lack.
void DefineCommonKeys() {
  for (const CommonKey& common : kCommonKeys) {
    if (key_defined(common.sequence) == 0) define_key(common.sequence, common.key);
  }
}

class TerminalFrontend : public EndingFrontend {
 public:
  ~TerminalFrontend() override;
  bool Open(std::string& why) override;
  void Close(const Display& display, std::string_view final_words) override;
  bool HasVga() const override { return scheme_ != ColourScheme::None || !IsSymbols(graphics_); }
  void Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) override;
  void AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) override;
  std::int64_t Now() override;

 private:
  bool CheckTerminal(std::string& why);
  bool StartCurses(std::string& why);
  void GiveBackTypedKeys();
  void SetUpColours();
  void SetUpGlyphs();
  void ChooseGraphicsWay();
  void MakeRestoreSequence();
  void EndCurses();
  void ForgetTerminalInfo();

  void ClearToBorder();
  void AppendPictureRemoval(std::string& out) const;
  void RemovePictures();
  void AppendCursorWhereCursesHasIt(std::string& out) const;

  bool Changed(const Display& display) const;
  void Present(const Display& display);
  void PresentText(const Display& display);
  void PresentPicture(const Display& display);
  bool TooSmall() const;
  int FirstShownRow(const Display& display) const;
  void ShowEnlargeRequest();
  bool WaitUntilLargeEnough(KeyboardBuffer& keys);
  void ReadCellSize();

  bool ReadKeys(KeyboardBuffer& keys, int timeout_ms);
  void Deliver(int status, wint_t value, KeyboardBuffer& keys);
  void OnResize();

  SCREEN* screen_ = nullptr;
  bool open_ = false;
  ColourScheme scheme_ = ColourScheme::None;
  GraphicsKind graphics_ = GraphicsKind::Symbols8;
  ChafaTermInfo* term_info_ = nullptr;
  TerminalDescription description_;
  TerminalAnswer answer_;
  // Inside tmux: what its server said, and whether kitty graphics go to its
  // client's terminal through it.
  TmuxFacts tmux_;
  bool through_tmux_ = false;
  int cell_width_ = kDefaultCellWidth;
  int cell_height_ = kDefaultCellHeight;
  // The Unicode character each code page 437 code is drawn with here.
  std::array<wchar_t, 256> glyphs_{};
  // Whatever is on the terminal must be drawn again from scratch.
  bool redraw_all_ = true;
  // The screen was last a picture (so the next text screen clears it first).
  bool picture_on_screen_ = false;
  // An animation's frames are on the screen: each is sent as its change from
  // the one before; the last picture sent was such a frame.
  bool playing_ = false;
  bool frame_sent_ = false;
  std::int64_t last_present_ms_ = -kPollRedrawMs;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::string output_;
};

TerminalFrontend::~TerminalFrontend() {
  if (open_) Close(Shown, {});
}

std::int64_t TerminalFrontend::Now() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

bool TerminalFrontend::Open(std::string& why) {
  const TerminalDevice& terminal = FindTerminal();
  if (terminal.input < 0) {
    why = "the terminal front-end needs a terminal: none is on standard input or output, nor is there /dev/tty";
    return false;
  }
  if (!SetUtf8Locale()) {
    why =
        "the terminal front-end needs a UTF-8 locale, and none is installed (install C.UTF-8, or a locale of "
        "the locales package)";
    return false;
  }
  // Nothing is sent to a terminal whose type is not known to be usable.
  if (!CheckTerminal(why)) return false;
  SaveTerminalModes(terminal.input, terminal.output);
  InstallSignalHandlers();
  ChooseGraphicsWay();
  if (!StartCurses(why)) {
    ForgetTerminalInfo();
    RemoveSignalHandlers();
    RestoreTerminal();
    return false;
  }
  output_.reserve(1 << 20);
  open_ = true;
  return true;
}

// The protocol for pictures: what RASTRON_GRAPHICS asks for, else what the
// terminal database knows of this terminal, else what the terminal answers.
void TerminalFrontend::ChooseGraphicsWay() {
  term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  GraphicsFacts facts;
  facts.requested = Environment("RASTRON_GRAPHICS");
  facts.in_tmux = !Environment("TMUX").empty();
  facts.kitty = chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  facts.sixel = chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  facts.iterm2 = chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  facts.direct_colour = chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT) ||
                        description_.direct_colour || ColourTermSaysDirect();
  facts.colours = chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256) ? 256 : 16;
  if (facts.in_tmux) {
    // tmux passes 24-bit colour on where its client's terminal has it, and
    // kitty graphics where the pane allows it.
    tmux_ = AskTmux(kTmuxTimeoutMs);
    facts.direct_colour = facts.direct_colour || tmux_.client_rgb;
    facts.tmux_passthrough = tmux_.passthrough;
    facts.client_kitty = tmux_.passthrough && SpeaksKitty(tmux_.ClientTerminal());
  }
  bool known = facts.kitty || facts.sixel || facts.iterm2;
  bool ask_graphics = facts.requested.empty() && !facts.in_tmux && !known;
  // A terminal whose type names fewer than 256 colours may have them all the
  // same (xterm under TERM=xterm): asked, so that its text screens can take
  // the VGA's colours. tmux says what its client has.
  bool ask_colours = !facts.in_tmux && !facts.direct_colour && description_.colours < 256;
  if (ask_graphics || ask_colours) {
    answer_ = QueryTerminal(FindTerminal().input, FindTerminal().output, kQueryTimeoutMs);
    facts.kitty = facts.kitty || answer_.kitty;
    facts.sixel = facts.sixel || answer_.sixel;
    if (answer_.colours_256) facts.colours = 256;
  }
  graphics_ = ChooseGraphics(facts);
  through_tmux_ = facts.in_tmux && facts.tmux_passthrough && graphics_ == GraphicsKind::Kitty;
  // The database knows a terminal's sequences by its name only: a terminal
  // that answered for sixels (xterm as a VT340) or was told to use a way
  // still needs that way's sequences, which libchafa's fallback has.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

// The terminal type in TERM: known, and able to place the cursor.
bool TerminalFrontend::CheckTerminal(std::string& why) {
  description_ = CheckTerminalType(FindTerminal().output);
  const std::string term = WithoutControls(Environment("TERM"));
  if (description_.type == TerminalType::CannotPlaceCursor) {
    why = "this terminal (TERM=" + term + ") cannot place the cursor";
    return false;
  }
  if (description_.type == TerminalType::Unknown) {
    why = "the terminal type TERM=" + term + " is not known here";
    return false;
  }
  return true;
}

bool TerminalFrontend::StartCurses(std::string& why) {
  const TerminalDevice& terminal = FindTerminal();
  const std::string type =
      answer_.colours_256 && description_.colours < 256 ? TypeWith256Colours(terminal.output) : std::string();
  if ((screen_ = NewScreen(terminal, type)) == nullptr) {
    why = "the terminal type TERM=" + WithoutControls(Environment("TERM")) + " is not known here";
    return false;
  }
  set_term(screen_);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  DefineCommonKeys();
  GiveBackTypedKeys();
  // Ctrl+S and Ctrl+Q are keys here, not flow control.
  termios modes{};
  tcgetattr(terminal.input, &modes);
  modes.c_iflag &= static_cast<tcflag_t>(~IXON);
  tcsetattr(terminal.input, TCSANOW, &modes);
  def_prog_mode();
  curs_set(0);
  SetUpColours();
  SetUpGlyphs();
  ReadCellSize();
  MakeRestoreSequence();
  // Pictures need colours; without them only symbols in black and white.
  if (scheme_ == ColourScheme::None && IsSymbols(graphics_)) graphics_ = GraphicsKind::Symbols8;
  return true;
}

void TerminalFrontend::SetUpColours() {
  bool colours = has_colors();
  if (colours) start_color();
  bool direct = tigetflag("RGB") > 0 || (colours && COLORS >= 0x1000000);
  scheme_ = ChooseColourScheme(colours, colours ? COLORS : 0, colours ? COLOR_PAIRS : 0, direct);
  if (scheme_ == ColourScheme::None) return;
  if (scheme_ == ColourScheme::Eight) {
    // Pair 0 is light grey on black.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  for (int pair = 1; pair < PairCount(scheme_); ++pair) {
    PairColours colour = ColoursOfPair(scheme_, pair);
    init_extended_pair(pair, colour.foreground, colour.background);
  }
}

// The longest sequence at the start of bytes (an Escape) that curses knows as
// a key: its length, and the key's code in key; 0 when none is.
std::size_t KnownKeySequence(std::string_view bytes, int& key) {
  std::array<char, 16> sequence{};
  for (std::size_t length = std::min(bytes.size(), sequence.size() - 1); length >= 2; --length) {
    std::copy_n(bytes.begin(), length, sequence.begin());
    sequence[length] = '\0';
    int code = key_defined(sequence.data());
    if (code > 0) {
      key = code;
      return length;
    }
  }
  return 0;
}

// The keys typed around the query's answer go to curses as though they came
// now, first of all input: function keys by their codes (curses reads keys
// given back as they are), the other bytes as bytes.
void TerminalFrontend::GiveBackTypedKeys() {
  std::string_view typed = answer_.Typed();
  std::array<int, std::tuple_size_v<decltype(answer_.typed)>> codes{};
  std::size_t count = 0;
  while (!typed.empty()) {
    int key = 0;
    std::size_t length = typed.front() == '\x1b' ? KnownKeySequence(typed, key) : 0;
    codes[count++] = length > 0 ? key : static_cast<unsigned char>(typed.front());
    typed.remove_prefix(std::max<std::size_t>(length, 1));
  }
  // Each one given back goes before those given back earlier.
  while (count > 0) ungetch(codes[--count]);
}

// Each code's Unicode character, or a stand-in where this locale would not
// give it exactly one column.
void TerminalFrontend::SetUpGlyphs() {
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<wchar_t>(kCp437ToUnicode[static_cast<std::size_t>(code)]);
    glyphs_[static_cast<std::size_t>(code)] = wcwidth(c) == 1 ? c : L'?';
  }
}

void TerminalFrontend::ReadCellSize() {
  // A terminal that told only its text area's size did so for the size it
  // had at the start, which is the size curses starts with.
  if (answer_.cell_width <= 0 && answer_.area_width > 0 && COLS > 0 && LINES > 0) {
    answer_.cell_width = answer_.area_width / COLS;
    answer_.cell_height = answer_.area_height / LINES;
  }
  winsize size{};
  if (ioctl(FindTerminal().output, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    cell_width_ = size.ws_xpixel / size.ws_col;
    cell_height_ = size.ws_ypixel / size.ws_row;
  } else if (answer_.cell_width > 0) {
    cell_width_ = answer_.cell_width;
    cell_height_ = answer_.cell_height;
  }
  if (cell_width_ <= 0 || cell_height_ <= 0) {
    cell_width_ = kDefaultCellWidth;
    cell_height_ = kDefaultCellHeight;
  }
}

// What a signal handler writes before the program ends.
void TerminalFrontend::MakeRestoreSequence() {
  std::string bytes;
  // A string terminator ends any picture data the signal interrupted.
  bytes += "\x1b\\";
  AppendPictureRemoval(bytes);
  // Plain attributes, the cursor shown, the keypad in its normal mode, and
  // the screen the shell had.
  AppendCapability(bytes, "sgr0");
  AppendCapability(bytes, "cnorm");
  AppendCapability(bytes, "rmkx");
  AppendCapability(bytes, "rmcup");
  SetRestoreSequence(bytes);
}

void TerminalFrontend::EndCurses() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

void TerminalFrontend::ForgetTerminalInfo() {
  if (term_info_ != nullptr) chafa_term_info_unref(term_info_);
  term_info_ = nullptr;
}

void TerminalFrontend::Close(const Display& display, std::string_view final_words) {
  if (!open_) return;
  open_ = false;
  RemovePictures();
  EndCurses();
  RestoreTerminal();
  RemoveSignalHandlers();
  ForgetTerminalInfo();
  // What the program wrote last stays readable: the text rows down to the
  // last that is not blank, as plain characters.
  std::string text = display.mode == VideoMode::Text ? TextScreenPlain(display) : std::string();
  for (char c : final_words) {
    if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) text += c;
  }
  WriteAll(FindTerminal().output, text);
}

// ---------------------------------------------------------------- showing

bool TerminalFrontend::Changed(const Display& display) const { return redraw_all_ || !SameDisplay(display, Shown); }

void TerminalFrontend::Present(const Display& display) {
  if (display.mode == VideoMode::Text) {
    PresentText(display);
  } else {
    PresentPicture(display);
  }
  CopyShown(Shown, display);
  redraw_all_ = false;
  last_present_ms_ = Now();
}

bool TerminalFrontend::TooSmall() const { return COLS < kTextColumns || LINES < kLeastRows; }

// The first of the PC's rows that the terminal shows: all 25 fit from row 1;
// in 24 rows, row 1 gives way while row 25 holds text or the cursor.
int TerminalFrontend::FirstShownRow(const Display& display) const {
  if (LINES >= kTextRows) return 0;
  const int last = kTextRows - 1;
  if (display.CursorVisible() && display.cursor_row == last) return 1;
  auto row = std::span(display.text).subspan(static_cast<std::size_t>(last * kTextColumns), kTextColumns);
  return std::any_of(row.begin(), row.end(), ShowsText) ? 1 : 0;
}

// Blanks the whole terminal in the colours around the PC's screen, and has
// curses clear it for real at the next refresh, whatever it believes is there.
void TerminalFrontend::ClearToBorder() {
  CellColours border = ColoursForAttribute(scheme_, kBorderAttribute);
  wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(border.pair)));
  erase();
  clearok(curscr, TRUE);
}

// The bytes that take away the pictures a terminal keeps apart from its text.
void TerminalFrontend::AppendPictureRemoval(std::string& out) const {
  if (graphics_ != GraphicsKind::Kitty) return;
  if (!through_tmux_) {
    AppendKittyDelete(out);
    return;
  }
  std::string removal;
  AppendKittyDelete(removal);
  PassThroughTmux(removal, out);
}

void TerminalFrontend::RemovePictures() {
  output_.clear();
  AppendPictureRemoval(output_);
  WriteAll(FindTerminal().output, output_);
}

// Output written past curses leaves the cursor elsewhere; this puts it back
// where curses last left it, which is where its next update starts from.
void TerminalFrontend::AppendCursorWhereCursesHasIt(std::string& out) const {
  int row = 0;
  int column = 0;
  getyx(curscr, row, column);
  AppendCursorMove(out, std::max(row, 0), std::max(column, 0));
}

// The request to enlarge the terminal, on a cleared terminal, folded to its
// width; a shorter wording where the whole one would not fit.
void TerminalFrontend::ShowEnlargeRequest() {
  std::array<char, 96> request{};
  std::snprintf(request.data(), request.size(), "Please enlarge the terminal to %dx%d (it is %dx%d).", kTextColumns,
                kLeastRows, COLS, LINES);
  std::array<std::string_view, kRequestLines> lines{};
  int count = FoldText(request.data(), COLS, lines);
  if (count > LINES) {
    std::snprintf(request.data(), request.size(), "Enlarge to %dx%d (it is %dx%d).", kTextColumns, kLeastRows, COLS,
                  LINES);
    count = FoldText(request.data(), COLS, lines);
  }
  count = std::min({count, LINES, static_cast<int>(lines.size())});
  curs_set(0);
  ClearToBorder();
  for (int i = 0; i < count; ++i) {
    auto line = lines[static_cast<std::size_t>(i)];
    auto length = static_cast<int>(line.size());
    mvaddnstr(std::max(0, (LINES - count) / 2) + i, std::max(0, (COLS - length) / 2), line.data(), length);
  }
  refresh();
  redraw_all_ = true;
}

void TerminalFrontend::PresentText(const Display& display) {
  if (picture_on_screen_ || redraw_all_) {
    if (picture_on_screen_) RemovePictures();
    ClearToBorder();
    picture_on_screen_ = false;
  }
  const int first = FirstShownRow(display);
  const int rows = std::min(LINES, kTextRows);
  const int top = (LINES - rows) / 2;
  const int left = (COLS - kTextColumns) / 2;
  for (int row = first; row < first + rows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = display.text[static_cast<std::size_t>(row * kTextColumns + column)];
      CellColours colours = ColoursForAttribute(scheme_, cell.attribute);
      std::array<wchar_t, 2> text{Hidden(cell) ? L' ' : glyphs_[cell.code], L'\0'};
      attr_t attributes = (colours.bold ? A_BOLD : A_NORMAL) | (colours.reverse ? A_REVERSE : A_NORMAL);
      cchar_t shown{};
      int pair = colours.pair;
      setcchar(&shown, text.data(), attributes, static_cast<short>(pair), &pair);
      mvwadd_wch(stdscr, top + row - first, left + column, &shown);
    }
  }
  bool cursor_shown = display.cursor_row >= first && display.cursor_row < first + rows;
  if (display.CursorVisible() && cursor_shown) {
    move(top + display.cursor_row - first, left + display.cursor_column);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void TerminalFrontend::PresentPicture(const Display& display) {
  bool cleared = !picture_on_screen_ || redraw_all_;
  if (cleared) {
    // A blank screen under the picture, which curses then takes as shown.
    curs_set(0);
    ClearToBorder();
    refresh();
    picture_on_screen_ = true;
  }
  RenderDisplay(display, Picture);
  // A sixel or iTerm2 picture that reached the last row would scroll the screen.
  int rows = IsSymbols(graphics_) || graphics_ == GraphicsKind::Kitty ? LINES : LINES - 1;
  PictureArea area = FitPicture(COLS, std::max(rows, 1), cell_width_, cell_height_);
  output_.clear();
  const bool as_frame = playing_ && !through_tmux_ && SendsFrameChanges(graphics_);
  if (as_frame) {
    EncodeFrameChange(Picture, graphics_, area, term_info_, cleared || !frame_sent_, output_);
  } else if (through_tmux_) {
    EncodeKittyThroughTmux(Picture, area, tmux_.pane_left, tmux_.pane_top, output_);
  } else {
    EncodePicture(Picture, graphics_, area, term_info_, output_);
  }
  frame_sent_ = as_frame;
  AppendCursorWhereCursesHasIt(output_);
  WriteAll(FindTerminal().output, output_);
}

// ---------------------------------------------------------------- keys

// A frame of an animation is on the screen until the wait ends.
void TerminalFrontend::AwaitKey(const Display& display, KeyboardBuffer& keys, int wait_ms) {
  playing_ = true;
  Pump(display, keys, wait_ms);
}

void TerminalFrontend::Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) {
  // Waiting for a key alone, the picture is a still one again.
  if (wait_ms == kWaitForKey) playing_ = false;
  if (TakeContinued()) redraw_all_ = true;
  // Keys typed while the request to enlarge showed act once the screen is back.
  bool typed = display.mode == VideoMode::Text && TooSmall() && WaitUntilLargeEnough(keys);
  if (Ended()) return;
  bool polling = wait_ms == 0;
  // A timed wait counts from its call: drawing is part of it.
  const std::int64_t start = Now();
  if ((!polling || start - last_present_ms_ >= kPollRedrawMs) && Changed(display)) Present(display);
  if (typed) return;
  if (wait_ms == kShowNow) {
    ReadKeys(keys, 0);
    return;
  }
  if (wait_ms == kWaitForKey) {
    while (!ReadKeys(keys, kKeyWaitSliceMs)) {
      if (TakeContinued()) redraw_all_ = true;
      typed = display.mode == VideoMode::Text && TooSmall() && WaitUntilLargeEnough(keys);
      if (!Ended() && Changed(display)) Present(display);
      if (typed) return;
    }
    return;
  }
  std::int64_t deadline = start + wait_ms;
  while (!ReadKeys(keys, static_cast<int>(std::max<std::int64_t>(deadline - Now(), 0))) && Now() < deadline) {
    if (Changed(display)) Present(display);
  }
}

// Shows the request to enlarge the terminal until it is large enough; keys
// typed meanwhile are kept. True when any came.
bool TerminalFrontend::WaitUntilLargeEnough(KeyboardBuffer& keys) {
  bool typed = false;
  while (TooSmall() && !Ended()) {
    ShowEnlargeRequest();
    typed = ReadKeys(keys, kKeyWaitSliceMs) || typed;
  }
  redraw_all_ = true;
  return typed;
}

// Moves every key that has arrived into the buffer, waiting at most
// timeout_ms for the first; true when a key came or the run ended. A
// terminal that went away without a hang-up signal (the signal caught or
// ignored above us) ends the run, which the program ends as the signal would
// have.
bool TerminalFrontend::ReadKeys(KeyboardBuffer& keys, int timeout_ms) {
  bool got_key = false;
  wtimeout(stdscr, timeout_ms);
  for (;;) {
    wint_t value = 0;
    int status = wget_wch(stdscr, &value);
    if (status == ERR) {
      if (TerminalHungUp()) {
        End(ModuleStatus::HungUp);
        return true;
      }
      break;
    }
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      OnResize();
    } else {
      Deliver(status, value, keys);
      got_key = true;
    }
    // Then only what is there already.
    wtimeout(stdscr, 0);
  }
  return got_key;
}

// Puts one key into the buffer; an Escape followed at once by a letter or
// digit is Alt with that key.
void TerminalFrontend::Deliver(int status, wint_t value, KeyboardBuffer& keys) {
  auto push = [&keys](const PcKey& key) {
    if (key.count == 2) keys.PushExtended(key.codes[1]);
    if (key.count == 1) keys.Push(key.codes[0]);
  };
  TerminalKey key{status == KEY_CODE_YES, static_cast<std::uint32_t>(value)};
  if (!key.function_key && key.value == keys::kEscape) {
    wtimeout(stdscr, 0);
    wint_t next_value = 0;
    int next_status = wget_wch(stdscr, &next_value);
    if (next_status != ERR) {
      TerminalKey next{next_status == KEY_CODE_YES, static_cast<std::uint32_t>(next_value)};
      PcKey alt = TranslateAltKey(next);
      if (alt.count > 0) {
        push(alt);
        return;
      }
      push(TranslateKey(key));
      if (next.function_key && next.value == static_cast<std::uint32_t>(KEY_RESIZE)) {
        OnResize();
      } else {
        push(TranslateKey(next));
      }
      return;
    }
  }
  push(TranslateKey(key));
}

void TerminalFrontend::OnResize() {
  ReadCellSize();
  // The pane may have moved in its client's terminal.
  if (through_tmux_) {
    TmuxFacts moved = AskTmux(kTmuxTimeoutMs);
    if (moved.answered) tmux_ = moved;
  }
  redraw_all_ = true;
}

void* CreateTerminalFrontend() noexcept {
  try {
    return std::make_unique<TerminalFrontend>().release();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

const FrontendModule& TerminalModuleTable() {
  static const FrontendModule table = FrontendTable("terminal", CreateTerminalFrontend, false);
  return table;
}

}  // namespace rastron::pc
