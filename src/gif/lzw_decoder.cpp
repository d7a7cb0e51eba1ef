// LZW decoding of a GIF raster into colour indices.
//
// Besides its prefix and suffix, every table entry made from entries that
// are themselves whole knows its string's length, its first colour and its
// last one to eight colours, with a jump to the entry that holds the colours
// before those. A string is then written back to front, eight bytes at a
// time, without a walk colour by colour. Entries whose chain may have changed
// since they were made (they can only come from damaged data) are walked the
// slow way, through their prefixes, exactly as they stand at that moment.
#include "gif/lzw_decoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "gif/decode_image.h"
#include "gif/raster_input.h"
#include "platform/pc.h"
#include "shell/state.h"

namespace rastron {

std::uint8_t MinCodeSize = 0;

namespace {

static_assert(std::endian::native == std::endian::little, "string tails are stored low byte first");

// Codes 0 to 4095: the table never grows beyond 12-bit codes.
constexpr int kTableSize = 4096;
constexpr int kLargestCodeSize = 12;
// The prefix of a root, and the jump of a string with no colours before its tail.
constexpr std::uint16_t kNoCode = 0xFFFF;
// Decoded colours wait here until they are handed on in bulk; the slack
// holds the longest string and the eight-byte stores beyond its end.
constexpr std::size_t kStageLimit = 16384;
constexpr std::size_t kStageSize = kStageLimit + 2 * kTableSize + 16;

// The code table: prefix code and last colour of every string.
std::array<std::uint16_t, kTableSize> Prefix{};
std::array<std::uint16_t, kTableSize> Suffix{};
// Length of every string whose chain is known to be whole; 0 for the others.
std::array<std::uint16_t, kTableSize> StringLength{};
// First colour of every string of known length.
std::array<std::uint16_t, kTableSize> StringFirst{};
// The last ((length - 1) mod 8) + 1 colours of the string, low byte first.
std::array<std::uint64_t, kTableSize> StringTail{};
// The entry whose string is this one without its tail (a multiple of 8 long).
std::array<std::uint16_t, kTableSize> StringJump{};

// The Clear and End codes: 2 to the power MinCodeSize, and one more.
std::uint16_t ClearCode = 0;
std::uint16_t EndCode = 0;
// Width of the next code, and the highest code of that width.
std::uint8_t CodeSize = 0;
std::uint16_t MaxCode = 0;
// Highest code defined in the table.
std::uint16_t TableTop = 0;
// The code read before the current one.
std::uint16_t OldCode = 0;
// First colour of the string output last.
std::uint16_t FirstChar = 0;
// Length of the first data sub-block.
std::uint8_t BlockLength = 0;
// The block of length 0 has been met.
bool EndOfData = false;

// Decoded colours not yet handed to the pixel output.
std::array<std::uint8_t, kStageSize> Stage{};
// The prefix walk of a string whose length is not known, last colour first.
std::array<std::uint16_t, kTableSize> WalkStack{};

// The bits not yet used and where the next gathered byte is.
struct BitSource {
  std::uint64_t buffer = 0;
  int count = 0;
  const std::uint8_t* at = nullptr;
  const std::uint8_t* end = nullptr;
};

// The decoder's working state while the raster is decoded.
struct Decoding {
  BitSource bits;
  std::uint8_t* out = nullptr;
  unsigned table_top = 0;
  unsigned old_code = 0;
  unsigned first_char = 0;
  unsigned code_size = 0;
  unsigned max_code = 0;
  bool first_after_reset = true;
  bool finished = false;
};

void Store8(std::uint8_t* at, std::uint64_t bytes) { std::memcpy(at, &bytes, 8); }

// Entries 0 to EndCode become roots: each the string of its own colour.
void ResetRoots() {
  for (unsigned c = 0; c <= EndCode; ++c) {
    Prefix[c] = kNoCode;
    Suffix[c] = static_cast<std::uint16_t>(c);
    StringLength[c] = c < ClearCode ? 1 : 0;
    StringFirst[c] = static_cast<std::uint16_t>(c);
    StringTail[c] = c & 0xFF;
    StringJump[c] = kNoCode;
  }
}

// Defines entry code as the string of prior followed by colour.
inline void AddEntry(unsigned code, unsigned prior, unsigned colour) {
  Prefix[code] = static_cast<std::uint16_t>(prior);
  Suffix[code] = static_cast<std::uint16_t>(colour);
  unsigned length = StringLength[prior];
  if (prior >= code || length == 0) {
    StringLength[code] = 0;
    return;
  }
  unsigned tail_count = ((length - 1) & 7) + 1;
  if (tail_count < 8) {
    StringTail[code] = StringTail[prior] | (static_cast<std::uint64_t>(colour & 0xFF) << (8 * tail_count));
    StringJump[code] = StringJump[prior];
  } else {
    StringTail[code] = colour & 0xFF;
    StringJump[code] = static_cast<std::uint16_t>(prior);
  }
  StringLength[code] = static_cast<std::uint16_t>(length + 1);
  StringFirst[code] = StringFirst[prior];
}

// Writes the string of an entry of known length, back to front.
inline std::uint8_t* WriteString(std::uint8_t* out, unsigned code) {
  unsigned length = StringLength[code];
  std::uint8_t* at = out + length - (((length - 1) & 7) + 1);
  Store8(at, StringTail[code]);
  for (unsigned jump = StringJump[code]; jump != kNoCode; jump = StringJump[jump]) {
    at -= 8;
    Store8(at, StringTail[jump]);
  }
  return out + length;
}

// Outputs a code's string by walking its prefixes as they are now. A chain
// that does not reach a root within the table's size ends the decoding.
Decoding WalkString(Decoding d, unsigned code) {
  if (code < ClearCode) {
    *d.out++ = static_cast<std::uint8_t>(code);
    d.first_char = code;
    return d;
  }
  std::size_t n = 0;
  while (code != kNoCode) {
    if (n == WalkStack.size() || code >= kTableSize) {
      d.finished = true;
      return d;
    }
    WalkStack[n++] = Suffix[code];
    d.first_char = Suffix[code];
    code = Prefix[code];
  }
  while (n > 0) *d.out++ = static_cast<std::uint8_t>(WalkStack[--n]);
  return d;
}

// A code not in the table: the previous string and its own first colour.
Decoding DecodeUndefinedCode(Decoding d, unsigned code) {
  unsigned entry = d.table_top + 1;
  if (d.old_code <= d.table_top && StringLength[d.old_code] != 0) {
    d.first_char = StringFirst[d.old_code];
    AddEntry(entry, d.old_code, d.first_char);
    d.out = WriteString(d.out, entry);
  } else {
    d = WalkString(d, d.old_code);
    if (d.finished) return d;
    unsigned colour = d.first_char;
    d = WalkString(d, colour);
    if (d.finished) return d;
    AddEntry(entry, d.old_code, colour);
  }
  d.table_top = entry;
  d.old_code = code;
  return d;
}

// The codes the fast path leaves: Clear, End, the first code after a reset,
// codes above TableTop and entries whose strings must be walked.
Decoding DecodeRareCode(Decoding d, unsigned code) {
  if (code == EndCode) {
    d.finished = true;
  } else if (code == ClearCode) {
    d.table_top = EndCode;
    d.code_size = MinCodeSize + 1u;
    d.max_code = (1u << d.code_size) - 1;
    d.first_after_reset = true;
  } else if (d.first_after_reset) {
    d = WalkString(d, code);
    d.old_code = code;
    d.first_after_reset = false;
  } else if (code <= d.table_top) {
    d = WalkString(d, code);
    if (d.finished) return d;
    AddEntry(++d.table_top, d.old_code, d.first_char);
    d.old_code = code;
  } else {
    d = DecodeUndefinedCode(d, code);
  }
  return d;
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
BitSource RefillBits(BitSource bits) {
  std::span<const std::uint8_t> left = GatherRasterBytes(bits.at);
  bits.at = left.data();
  bits.end = left.data() + left.size();
  if (bits.end - bits.at >= 8) {
    TopUp(bits);
    return bits;
  }
  while (bits.count <= 56 && bits.at < bits.end) {
    bits.buffer |= static_cast<std::uint64_t>(*bits.at++) << bits.count;
    bits.count += 8;
  }
  return bits;
}

// The data have run out before the next code could be taken whole with a
// bit to spare: the code is dropped at the terminating block, and a file
// that ends inside its raster is a read error.
void EndOfRasterData() {
  if (RasterInputEnd() == RasterEnd::Truncated) pc::RunTimeError(100);
  EndOfData = true;
}

std::uint8_t* FlushStage(std::uint8_t* out) {
  PlacePixels(std::span<const std::uint8_t>(Stage.data(), static_cast<std::size_t>(out - Stage.data())));
  return Stage.data();
}

// Decodes codes to the end of the raster. The common codes, roots and
// entries of known strings, are decoded here on copies of the state held in
// registers; the others go through DecodeRareCode.
void RunDecoder(Decoding d) {
  const unsigned clear_code = ClearCode;
  const unsigned end_code = EndCode;
  const std::uint8_t* const stage_limit = Stage.data() + kStageLimit;
  std::uint64_t buffer = d.bits.buffer;
  int count = d.bits.count;
  const std::uint8_t* at = d.bits.at;
  std::uint8_t* out = d.out;
  unsigned table_top = d.table_top, old_code = d.old_code, first_char = d.first_char;
  unsigned code_size = d.code_size, max_code = d.max_code;
  bool first_after_reset = d.first_after_reset;
  auto save = [&] {
    d.bits = {buffer, count, at, d.bits.end};
    d.out = out;
    d.table_top = table_top, d.old_code = old_code, d.first_char = first_char;
    d.code_size = code_size, d.max_code = max_code, d.first_after_reset = first_after_reset;
  };
  auto load = [&] {
    buffer = d.bits.buffer, count = d.bits.count, at = d.bits.at;
    out = d.out;
    table_top = d.table_top, old_code = d.old_code, first_char = d.first_char;
    code_size = d.code_size, max_code = d.max_code, first_after_reset = d.first_after_reset;
  };
  for (;;) {
    if (out >= stage_limit) out = FlushStage(out);
    if (count <= static_cast<int>(code_size)) {
      if (d.bits.end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        buffer |= word << count;
        at += (63 - count) >> 3;
        count |= 56;
      } else {
        save();
        d.bits = RefillBits(d.bits);
        load();
        if (count <= static_cast<int>(code_size)) {
          EndOfRasterData();
          break;
        }
      }
    }
    auto code = static_cast<unsigned>(buffer & max_code);
    buffer >>= code_size;
    count -= static_cast<int>(code_size);
    if (code < clear_code && !first_after_reset) {
      *out++ = static_cast<std::uint8_t>(code);
      first_char = code;
      AddEntry(++table_top, old_code, code);
      old_code = code;
    } else if (code > end_code && code <= table_top && StringLength[code] != 0) {
      out = WriteString(out, code);
      first_char = StringFirst[code];
      AddEntry(++table_top, old_code, first_char);
      old_code = code;
    } else {
      save();
      d = DecodeRareCode(d, code);
      load();
      if (d.finished) break;
    }
    if (table_top == max_code) {
      if (code_size < kLargestCodeSize) {
        ++code_size;
        max_code = (1u << code_size) - 1;
      } else {
        table_top = end_code;
      }
    }
  }
  save();
  FlushStage(d.out);
  TableTop = static_cast<std::uint16_t>(d.table_top);
  OldCode = static_cast<std::uint16_t>(d.old_code);
  FirstChar = static_cast<std::uint16_t>(d.first_char);
  CodeSize = static_cast<std::uint8_t>(d.code_size);
  MaxCode = static_cast<std::uint16_t>(d.max_code);
}

}  // namespace

void BeginRaster() {
  pc::ReadExact(GifFile, std::span(&BlockLength, 1));
  ClearCode = static_cast<std::uint16_t>(1u << MinCodeSize);
  EndCode = static_cast<std::uint16_t>(ClearCode + 1);
  EndOfData = BlockLength == 0;
}

void DecodeRaster() {
  if (EndOfData) return;
  BeginRasterInput(BlockLength);
  ResetRoots();
  Decoding d;
  std::span<const std::uint8_t> data = GatherRasterBytes(GatheredRasterBytes().data());
  d.bits.at = data.data();
  d.bits.end = data.data() + data.size();
  d.out = Stage.data();
  d.table_top = EndCode;
  d.code_size = MinCodeSize + 1u;
  d.max_code = (1u << d.code_size) - 1;
  RunDecoder(d);
}

void ResetLzwState() {
  MinCodeSize = 0;
  Prefix.fill(kNoCode);
  Suffix.fill(0);
  StringLength.fill(0);
  StringFirst.fill(0);
  StringTail.fill(0);
  StringJump.fill(kNoCode);
  ClearCode = EndCode = 0;
  CodeSize = 0;
  MaxCode = TableTop = OldCode = FirstChar = 0;
  BlockLength = 0;
  EndOfData = false;
  ResetRasterInput();
}

}  // namespace rastron
