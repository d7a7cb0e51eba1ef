// LZW decoding of a GIF raster into colour indices.
//
// Besides its prefix and suffix, every table entry made from entries that
// are themselves whole knows its string's length, its first colour and its
// last one to eight colours, with a jump to the entry that holds the colours
// before those. A string is then written back to front, eight bytes at a
// time, without a walk colour by colour. Entries whose chain may have changed
// since they were made (they can only come from damaged data) are walked the
// slow way, through their prefixes, exactly as they stand at that moment.
//
// Where strings are long (large areas of one colour), a long string is
// copied instead, from where the output already holds it: every entry of a
// known string remembers the stream position of its latest copy (the string
// of the code before it starts there, and the new entry's string is that
// string and one colour more), and the stage keeps the last kHistory
// colours written when it hands the rest on. A copy that has left the
// stage, or the string of the code being read (not yet written whole),
// takes the walk. Where strings are short, the stage stays small and no
// copies are kept track of.
//
// Where the pixel output takes the colours in stream order one after
// another (a whole raster, or the screen for a picture as wide as it), they
// are decoded straight into it, and all of it before is a source of copies;
// the stage takes over near its end.
//
// Once the table holds its last entry, an encoder may go on sending codes
// and send its Clear code later, or never: the codes then stay 12 bits wide,
// each is the string of its entry, and no entry is made until a Clear code.
//
// Below the screen, where no row of the rest of the pass is shown, the
// strings are only counted: the table needs their first colours, not the
// colours written out.
#include "gif/lzw_decoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "gif/decode_image.h"
#include "gif/raster_input.h"
#include "platform/pc.h"
#include "state/state.h"

namespace rastron {

std::uint8_t MinCodeSize = 0;

namespace {

static_assert(std::endian::native == std::endian::little, "string tails are stored low byte first");

// Codes 0 to 4095: the table never grows beyond 12-bit codes.
constexpr int kTableSize = 4096;
constexpr int kLargestCodeSize = 12;
// The prefix of a root, and the jump of a string with no colours before its tail.
constexpr std::uint16_t kNoCode = 0xFFFF;
// Known strings hold colours of one byte: only pictures of up to 256
// colours have them.
constexpr int kLargestKnownCodeSize = 8;
// Decoded colours wait in the stage until they are handed on in bulk, every
// kWrittenRun colours, or where strings are copied every kCopiedRun, with
// the last kHistory of them kept on as the source of copies until the stage
// fills to kCopiedLimit. The fast path looks at the limit only when it tops
// up its bits, so the slack holds the longest string for every code that 64
// bits can carry, and the stores of a copy's whole chunks beyond its end.
constexpr std::size_t kWrittenRun = 1 << 14;
constexpr std::size_t kCopiedRun = 1 << 16;
constexpr std::size_t kHistory = 1 << 16;
constexpr std::size_t kCopiedLimit = 1 << 19;
constexpr std::size_t kCodesPerTopUp = 64 / 3;
constexpr std::size_t kCopyChunk = 32;
constexpr std::size_t kSlack = (kCodesPerTopUp + 1) * (kTableSize + kCopyChunk) + 16;
constexpr std::size_t kStageSize = kCopiedLimit + kSlack;
// Strings longer than this are copied where they can be; shorter ones are
// written from their tails.
constexpr std::size_t kShortestCopy = 16;
// Strings are copied in the next run of the stage when the last run's
// strings were this long on the average.
constexpr std::size_t kLongStrings = 24;

// How the colours of the next run of the stage are staged: written from the
// table, written or copied from the output before, or only counted (no
// screen row shows them).
enum class Output { Written, Copied, Counted };

// Where the prefix and the jump lie in an entry's links.
constexpr int kPrefixShift = 16;
constexpr int kJumpShift = 32;

// One entry of the code table: two words, so that a new entry is made from
// the one before it with a few operations on whole words.
struct Entry {
  // A known string: its last ((length - 1) mod 8) + 1 colours, low byte
  // first, the last of them the suffix. Any other entry: its suffix.
  std::uint64_t tail = 0;
  // Four 16-bit fields, from the low end: the length of the string (0 when
  // its chain is not known to be whole); the code of the string without its
  // last colour, kNoCode for a root; the entry whose string is this one
  // without its tail (a multiple of 8 colours long), or kNoCode; the first
  // colour of a known string.
  std::uint64_t links = Links(0, kNoCode, 0, kNoCode);

  static constexpr std::uint64_t Links(unsigned length, unsigned jump, unsigned first, unsigned prefix) {
    return length | std::uint64_t{prefix} << kPrefixShift | std::uint64_t{jump} << kJumpShift |
           std::uint64_t{first} << 48;
  }
  static unsigned LengthOf(std::uint64_t links) { return static_cast<unsigned>(links & 0xFFFF); }
  static unsigned JumpOf(std::uint64_t links) { return static_cast<unsigned>((links >> 32) & 0xFFFF); }
  static unsigned FirstOf(std::uint64_t links) { return static_cast<unsigned>(links >> 48); }
  unsigned length() const { return LengthOf(links); }
  unsigned prefix() const { return static_cast<unsigned>((links >> 16) & 0xFFFF); }
  unsigned jump() const { return JumpOf(links); }
  unsigned first() const { return FirstOf(links); }
};
// The fields of the links that a string one colour longer shares.
constexpr std::uint64_t kSameJumpAndFirst = Entry::Links(0xFFFF, 0xFFFF, 0xFFFF, 0);
constexpr std::uint64_t kSameFirst = Entry::Links(0xFFFF, 0, 0xFFFF, 0);
// The code table, codes 0 to 4095.
std::array<Entry, kTableSize> Table{};
// Whether Table may differ from its initial state: only a decoding writes it.
bool TableUsed = false;

// The Clear and End codes: 2 to the power MinCodeSize, and one more.
std::uint16_t ClearCode = 0;
std::uint16_t EndCode = 0;
// Length of the first data sub-block.
std::uint8_t BlockLength = 0;
// The block of length 0 has been met.
bool EndOfData = false;

// Decoded colours: those kept as the source of copies, then those not yet
// handed to the pixel output.
std::array<std::uint8_t, kStageSize> Stage{};
// For each entry of a known string, the stream position (a count of colours
// from the raster's start, modulo 2 to the 32) of a copy of its string.
std::array<std::uint32_t, kTableSize> CopyAt{};
// The prefix walk of a string whose length is not known, last colour first.
std::array<std::uint16_t, kTableSize> WalkStack{};

// The bits not yet used and where the next gathered byte is.
struct BitSource {
  std::uint64_t buffer = 0;
  int count = 0;
  const std::uint8_t* at = nullptr;
  const std::uint8_t* end = nullptr;
};

// The decoder's working state while one raster is decoded. The table's top,
// the code before, the first colour, the code width and its highest code
// (TableTop, OldCode, FirstChar, CodeSize, MaxCode) live here, where the
// fast path keeps them in registers, and nothing outside reads them.
struct Decoding {
  BitSource bits;
  std::uint8_t* out = nullptr;
  // The first colour not yet handed on, and where the colours are handed on
  // next.
  std::uint8_t* fresh = nullptr;
  std::uint8_t* limit = nullptr;
  // The first colour that may be the source of a copy, and its stream
  // position.
  const std::uint8_t* window = nullptr;
  std::uint32_t window_at = 0;
  // The colours go straight into the pixel output's raster, not the stage.
  bool in_place = false;
  // Codes read since the stage was last handed on.
  std::size_t codes = 0;
  Output output = Output::Written;
  // Highest code defined in the table.
  unsigned table_top = 0;
  // The code read before the current one.
  unsigned old_code = 0;
  // First colour of the string output last.
  unsigned first_char = 0;
  // Width of the next code, and the highest code of that width.
  unsigned code_size = 0;
  unsigned max_code = 0;
  bool first_after_reset = true;
  // The next code may take the fast path: it is not the first after a reset
  // and the string of the code before it is known and below the next entry.
  bool plain = false;
  bool finished = false;
};

void Store8(std::uint8_t* at, std::uint64_t bytes) { std::memcpy(at, &bytes, 8); }

// The stream position of place out, from the window's start and position.
inline std::uint32_t StreamAt(const std::uint8_t* window, std::uint32_t window_at, const std::uint8_t* out) {
  return window_at + static_cast<std::uint32_t>(out - window);
}

// How far back from the stream position at (whose place is out) a copy of
// entry code's string of length colours starts, or 0 when the window from
// window on holds no whole copy of it.
inline std::size_t CopyDistance(std::uint32_t at, const std::uint8_t* out, const std::uint8_t* window, std::size_t code,
                                std::size_t length) {
  std::size_t back = at - CopyAt[code];
  bool whole = back >= length && back <= static_cast<std::size_t>(out - window);
  return whole ? back : 0;
}

// Copies length colours from back places before out to out, a whole chunk
// at a time: the colours copied all lie before out, so the chunks may run
// on past either end.
inline void CopyBack(std::uint8_t* out, std::size_t back, std::size_t length) {
  const std::uint8_t* from = out - back;
  for (std::size_t i = 0; i < length; i += kCopyChunk) {
    std::array<std::uint8_t, kCopyChunk> chunk;
    std::memcpy(chunk.data(), from + i, kCopyChunk);
    std::memcpy(out + i, chunk.data(), kCopyChunk);
  }
}

unsigned SuffixOf(const Entry& entry) {
  if (entry.length() == 0) return static_cast<unsigned>(entry.tail);
  return static_cast<unsigned>(entry.tail >> (8 * ((entry.length() - 1) & 7))) & 0xFF;
}

// Entries 0 to EndCode become roots: each the string of its own colour.
void ResetRoots() {
  bool known = MinCodeSize <= kLargestKnownCodeSize;
  for (unsigned c = 0; c <= EndCode; ++c) {
    unsigned length = known && c < ClearCode ? 1 : 0;
    Table[c] = {c, Entry::Links(length, kNoCode, c, kNoCode)};
  }
}

// Defines entry code as the known string of prior, which lies below it,
// followed by colour, one of the picture's colours.
inline void AddKnownEntry(std::size_t code, std::size_t prior, unsigned colour) {
  const Entry& before = Table[prior];
  std::uint64_t tail = colour;
  std::uint64_t links = before.links;
  if (unsigned tail_count = links & 7; tail_count != 0) {
    tail = before.tail | tail << (8 * tail_count);
    links = (links & kSameJumpAndFirst) + 1;
  } else {
    links = ((links & kSameFirst) + 1) | std::uint64_t{prior} << kJumpShift;
  }
  Table[code] = {tail, links | std::uint64_t{prior} << kPrefixShift};
}

// The string of prior is known and cannot change before entry code's does.
inline bool KnownBelow(unsigned prior, unsigned code) { return prior < code && Table[prior].length() != 0; }

// Defines entry code as the string of prior followed by colour.
void AddEntry(unsigned code, unsigned prior, unsigned colour) {
  if (KnownBelow(prior, code) && colour < ClearCode) {
    AddKnownEntry(code, prior, colour);
  } else {
    Table[code] = {colour, Entry::Links(0, kNoCode, 0, prior)};
  }
}

// The colours of a known string before its tail, eight at a time from the
// entry jump on, back to front down to out.
inline void WriteHead(std::uint8_t* out, std::uint8_t* at, unsigned jump) {
  do {
    at -= 8;
    Store8(at, Table[jump].tail);
    jump = Table[jump].jump();
  } while (at != out);
}

// Writes a known string, back to front. The entry comes as a copy: the
// colour stores could otherwise stand for changes to the table.
inline std::uint8_t* WriteString(std::uint8_t* out, Entry entry) {
  std::uint8_t* tail_at = out + ((entry.length() - 1) & ~7u);
  Store8(tail_at, entry.tail);
  if (tail_at != out) WriteHead(out, tail_at, entry.jump());
  return out + entry.length();
}

// Outputs a code's string by walking its prefixes as they are now. A chain
// that does not reach a root within the table's size ends the decoding.
void WalkString(Decoding& d, unsigned code) {
  if (code < ClearCode) {
    *d.out++ = static_cast<std::uint8_t>(code);
    d.first_char = code;
    return;
  }
  std::size_t n = 0;
  while (code != kNoCode) {
    if (n == WalkStack.size() || code >= kTableSize) {
      d.finished = true;
      return;
    }
    const Entry& entry = Table[code];
    d.first_char = SuffixOf(entry);
    WalkStack[n++] = static_cast<std::uint16_t>(d.first_char);
    code = entry.prefix();
  }
  while (n > 0) *d.out++ = static_cast<std::uint8_t>(WalkStack[--n]);
}

// Entry code has just been made, of the string of the code before and the
// first colour of the string that starts at stream position at: a known
// string starts where the string of the code before was written.
void NoteCopy(unsigned code, std::uint32_t at) { CopyAt[code] = at + 1 - Table[code].length(); }

// A code not in the table: the previous string and its own first colour.
void DecodeUndefinedCode(Decoding& d, unsigned code) {
  unsigned entry = d.table_top + 1;
  if (KnownBelow(d.old_code, entry)) {
    d.first_char = Table[d.old_code].first();
    AddKnownEntry(entry, d.old_code, d.first_char);
    NoteCopy(entry, StreamAt(d.window, d.window_at, d.out));
    d.out = WriteString(d.out, Table[entry]);
  } else {
    WalkString(d, d.old_code);
    if (d.finished) return;
    unsigned colour = d.first_char;
    WalkString(d, colour);
    if (d.finished) return;
    AddEntry(entry, d.old_code, colour);
  }
  d.table_top = entry;
  d.old_code = code;
}

// The table holds its last entry, 4095: codes stay 12 bits wide and add no
// entry until a Clear code starts the table again.
inline bool TableFull(const Decoding& d) { return d.table_top == kTableSize - 1; }

// Any code but the plain ones, decoded by the rules step by step: Clear,
// End, the first code after a reset, codes above the table's top and entries
// whose strings must be walked.
void DecodeRareCode(Decoding& d, unsigned code) {
  if (code == EndCode) {
    d.finished = true;
  } else if (code == ClearCode) {
    d.table_top = EndCode;
    d.code_size = MinCodeSize + 1u;
    d.max_code = (1u << d.code_size) - 1;
    d.first_after_reset = true;
  } else if (d.first_after_reset) {
    WalkString(d, code);
    d.old_code = code;
    d.first_after_reset = false;
  } else if (code <= d.table_top) {
    std::uint32_t at = StreamAt(d.window, d.window_at, d.out);
    WalkString(d, code);
    if (d.finished) return;
    if (!TableFull(d)) {
      AddEntry(++d.table_top, d.old_code, d.first_char);
      NoteCopy(d.table_top, at);
    }
    d.old_code = code;
  } else {
    DecodeUndefinedCode(d, code);
  }
}

// Eight gathered bytes into the bit buffer at once.
inline void TopUp(BitSource& bits) {
  std::uint64_t word;
  std::memcpy(&word, bits.at, 8);
  bits.buffer |= word << bits.count;
  bits.at += (63 - bits.count) >> 3;
  bits.count |= 56;
}

// Tops up the bit buffer near the end of the gathered bytes, gathering more
// sub-blocks first.
void RefillBits(BitSource& bits) {
  std::span<const std::uint8_t> left = GatherRasterBytes(bits.at);
  bits.at = left.data();
  bits.end = left.data() + left.size();
  if (bits.end - bits.at >= 8) {
    TopUp(bits);
    return;
  }
  while (bits.count <= 56 && bits.at < bits.end) {
    bits.buffer |= static_cast<std::uint64_t>(*bits.at++) << bits.count;
    bits.count += 8;
  }
}

// Takes the next code into the low bits of the bit buffer; false when the
// data have run out before all of its bits. A code that ends with the data's
// last bit is whole.
bool HaveCode(BitSource& bits, unsigned code_size) {
  if (bits.count > static_cast<int>(code_size)) return true;
  if (bits.end - bits.at >= 8) {
    TopUp(bits);
  } else {
    RefillBits(bits);
  }
  return bits.count >= static_cast<int>(code_size);
}

// The data have run out before the next code could be taken whole: the code
// is dropped, and the picture ends there as at an End code, whether at the
// terminating block or where the file ends.
void EndOfRasterData() {
  if (RasterInputEnd() == RasterEnd::Truncated) FileEndedEarly = true;
  EndOfData = true;
}

// Moves the last kHistory colours written to the stage's start, where the
// next colours follow them.
void KeepHistory(Decoding& d) {
  std::size_t dropped = static_cast<std::size_t>(d.out - Stage.data()) - kHistory;
  std::memmove(Stage.data(), Stage.data() + dropped, kHistory);
  d.window_at += static_cast<std::uint32_t>(dropped);
  d.out -= dropped;
}

// How the next run of colours is staged: counted when the screen shows none
// of it (it never holds more than kStageSize colours), copied where the
// strings of the run before were long.
Output NextOutput(std::size_t colours, std::size_t codes) {
  if (UnseenPixelsAhead() >= kStageSize) return Output::Counted;
  return colours >= kLongStrings * codes ? Output::Copied : Output::Written;
}

// Readies the next run of colours, staged as next says: straight into the
// pixel output's raster while it has room for the run and the slack, else
// into the stage. Copies go on from the same window while the colours are
// copied into the same place (the stage keeping its last kHistory colours
// when it fills); otherwise the window starts again at the next colour.
void ReadyNextRun(Decoding& d, Output next) {
  std::uint32_t here = StreamAt(d.window, d.window_at, d.out);
  bool copies_go_on = next == Output::Copied && d.output == Output::Copied;
  std::size_t run = next == Output::Copied ? kCopiedRun : kWrittenRun;
  std::span<std::uint8_t> place = next == Output::Counted ? std::span<std::uint8_t>() : PixelsInPlace();
  bool in_place = place.size() >= run + kSlack;
  if (!copies_go_on || in_place != d.in_place) {
    d.out = in_place ? place.data() : Stage.data();
    d.window = d.out;
    d.window_at = here;
  } else if (!in_place && d.out + run > Stage.data() + kCopiedLimit) {
    KeepHistory(d);
  }
  d.in_place = in_place;
  d.output = next;
  d.fresh = d.out;
  d.limit = d.out + run;
  d.codes = 0;
}

// Hands the colours of the run on, placed (where they lie, when decoded in
// place), or only counted where the screen does not show them, and readies
// the next.
void FlushStage(Decoding& d) {
  auto count = static_cast<std::size_t>(d.out - d.fresh);
  if (d.output == Output::Counted) {
    SkipPixels(count);
  } else {
    PlacePixels(std::span<const std::uint8_t>(d.fresh, count));
  }
  ReadyNextRun(d, NextOutput(count, d.codes));
}

// The next entry is made from a known string below it.
void CheckPlain(Decoding& d) {
  d.plain = !d.first_after_reset && !TableFull(d) && KnownBelow(d.old_code, d.table_top + 1);
}

// The entry just made has the highest code of this width: the codes grow a
// bit wider, up to 12 bits, where the table is full.
void GrowCodes(Decoding& d) {
  if (d.code_size < kLargestCodeSize) {
    ++d.code_size;
    d.max_code = (1u << d.code_size) - 1;
  }
}

// Decodes one code of any kind; false once the raster has ended.
bool DecodeOneCode(Decoding& d) {
  if (d.out >= d.limit) FlushStage(d);
  ++d.codes;
  if (!HaveCode(d.bits, d.code_size)) {
    EndOfRasterData();
    return false;
  }
  auto code = static_cast<unsigned>(d.bits.buffer & d.max_code);
  d.bits.buffer >>= d.code_size;
  d.bits.count -= static_cast<int>(d.code_size);
  DecodeRareCode(d, code);
  if (d.finished) return false;
  if (d.table_top == d.max_code) GrowCodes(d);
  CheckPlain(d);
  return true;
}

// Decodes plain codes, roots and entries of known strings, on copies of the
// state held in registers: while the code before is known, each making the
// next entry, or once the table is full (kTableFull), making none. Stops
// before any other code, when the bits run low near the end of the gathered
// bytes, and when the stage's run is full. The colours are staged as
// kOutput says.
// Kept out of line so that its state gets the registers to itself.
template <bool kTableFull, Output kOutput>
[[gnu::noinline]] void DecodePlainCodes(Decoding& d) {
  const std::uint8_t* const stage_limit = d.limit;
  std::uint64_t buffer = d.bits.buffer;
  std::size_t count = static_cast<std::size_t>(d.bits.count);
  const std::uint8_t* at = d.bits.at;
  const std::uint8_t* const end = d.bits.end;
  std::uint8_t* out = d.out;
  const std::uint8_t* const window = d.window;
  const std::uint32_t window_at = d.window_at;
  std::size_t table_top = d.table_top, old_code = d.old_code, code_size = d.code_size, max_code = d.max_code;
  std::size_t old_length = Table[old_code].length();
  std::size_t codes = 0;
  for (;;) {
    if (count <= code_size) {
      if (end - at < 8 || out >= stage_limit) break;
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      buffer |= word << count;
      at += (63 - count) >> 3;
      count |= 56;
    }
    std::size_t code = buffer & max_code;
    std::uint64_t links = 0;
    if (kTableFull || code <= table_top) [[likely]] {
      links = Table[code].links;
      if (Entry::LengthOf(links) == 0) break;
      if constexpr (!kTableFull) AddKnownEntry(++table_top, old_code, Entry::FirstOf(links));
    } else {
      // The code of the entry about to be made: the string before and its
      // own first colour.
      if (code != table_top + 1) break;
      AddKnownEntry(++table_top, old_code, Table[old_code].first());
      links = Table[code].links;
    }
    std::size_t length = Entry::LengthOf(links);
    std::size_t back = 0;
    if constexpr (kOutput == Output::Copied) {
      std::uint32_t here = StreamAt(window, window_at, out);
      // The new entry's string starts where the code before was written.
      if constexpr (!kTableFull) CopyAt[table_top] = here - static_cast<std::uint32_t>(old_length);
      if (length > kShortestCopy) back = CopyDistance(here, out, window, code, length);
      CopyAt[code] = here;
    }
    if (back != 0) {
      CopyBack(out, back, length);
    } else if constexpr (kOutput != Output::Counted) {
      // The new entry lies above the code's, or is the code's own entry
      // just made, so the tail is read only now.
      std::uint8_t* tail_at = out + ((length - 1) & ~std::size_t{7});
      Store8(tail_at, Table[code].tail);
      if (tail_at != out) WriteHead(out, tail_at, Entry::JumpOf(links));
    }
    out += length;
    old_length = length;
    old_code = code;
    ++codes;
    buffer >>= code_size;
    count -= code_size;
    if (!kTableFull && table_top == max_code) {
      if (code_size == kLargestCodeSize) break;
      ++code_size;
      max_code = max_code * 2 + 1;
    }
  }
  d.bits.buffer = buffer, d.bits.count = static_cast<int>(count), d.bits.at = at;
  d.out = out;
  d.codes += codes;
  d.table_top = static_cast<unsigned>(table_top), d.old_code = static_cast<unsigned>(old_code);
  d.code_size = static_cast<unsigned>(code_size), d.max_code = static_cast<unsigned>(max_code);
  d.first_char = Table[old_code].first();
}

// Decodes plain codes with the colours staged as the stage's run wants them.
template <bool kTableFull>
void DecodePlainCodesAs(Decoding& d) {
  switch (d.output) {
    case Output::Written: DecodePlainCodes<kTableFull, Output::Written>(d); break;
    case Output::Copied: DecodePlainCodes<kTableFull, Output::Copied>(d); break;
    case Output::Counted: DecodePlainCodes<kTableFull, Output::Counted>(d); break;
  }
}

// Decodes codes to the end of the raster: runs of plain codes in the fast
// path, each other code on its own.
void RunDecoder(Decoding& d) {
  CheckPlain(d);
  for (;;) {
    if (TableFull(d)) {
      DecodePlainCodesAs<true>(d);
    } else if (d.plain) {
      DecodePlainCodesAs<false>(d);
      if (d.table_top == d.max_code) GrowCodes(d);
    }
    if (!DecodeOneCode(d)) break;
  }
  FlushStage(d);
}

}  // namespace

void BeginRaster() {
  // A file that ends before the first sub-block's length byte has no data.
  if (pc::ReadUpTo(GifFile, std::span(&BlockLength, 1)) != 1) {
    BlockLength = 0;
    FileEndedEarly = true;
  }
  ClearCode = static_cast<std::uint16_t>(1u << MinCodeSize);
  EndCode = static_cast<std::uint16_t>(ClearCode + 1);
  EndOfData = BlockLength == 0;
}

void DecodeRaster() {
  if (EndOfData) return;
  BeginRasterInput(BlockLength);
  TableUsed = true;
  ResetRoots();
  Decoding d;
  std::span<const std::uint8_t> data = GatherRasterBytes(GatheredRasterBytes().data());
  d.bits.at = data.data();
  d.bits.end = data.data() + data.size();
  d.out = Stage.data();
  d.window = d.out;
  ReadyNextRun(d, Output::Written);
  d.table_top = EndCode;
  d.code_size = MinCodeSize + 1u;
  d.max_code = (1u << d.code_size) - 1;
  RunDecoder(d);
}

void ResetLzwState() {
  MinCodeSize = 0;
  // A run's start finds the table as the program was loaded: touching its
  // pages would cost more than the rest of the reset.
  if (TableUsed) {
    Table.fill({});
    CopyAt.fill(0);
  }
  TableUsed = false;
  ClearCode = EndCode = 0;
  BlockLength = 0;
  EndOfData = false;
  ResetRasterInput();
}

}  // namespace rastron
