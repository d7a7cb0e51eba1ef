// Opening a GIF file and reading its header, colour table and image descriptor.
#include "gif/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/animation.h"
#include "gif/fit_reduction.h"
#include "gif/lzw_decoder.h"
#include "platform/pc.h"
#include "screen/console.h"
#include "state/state.h"

namespace rastron {

int LogicalWidth = 0;
int LogicalHeight = 0;
PaletteTable GlobalColours{};
int GlobalColourCount = 0;
FrameDescriptor Frame;
int LoopCount = -1;

namespace {

// Receives what is read: the header, the descriptor, each extension sub-block.
std::array<std::uint8_t, 256> ReadBuffer{};
// Receives a colour table: up to 256 entries of red, green, blue.
std::array<std::uint8_t, 768> TableBytes{};

// The header's packed byte says a global colour table follows it, and the
// size bits of that table.
bool HasGlobalTable = false;
std::uint8_t GlobalTableBits = 0;
// The picture's colours come from a colour table of the file.
bool HaveFileColors = false;
// The palette and marker indices as they were before this file's colour
// tables: a local table replaces the global one as if it had never been read.
PaletteTable PaletteBeforeTables{};
std::array<std::uint8_t, 5> MarkersBeforeTables{};

// Flags of the packed bytes of the header and the image descriptor.
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;
constexpr std::uint8_t kTableSizeBits = 0x07;
// Block introducers between the colour table and the image.
constexpr std::uint8_t kExtensionIntroducer = 0x21;
// Labels of the extensions that frames and their play are told by.
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kApplicationLabel = 0xFF;
// The application blocks that hold a loop count in their first sub-block.
constexpr std::array<std::string_view, 2> kLoopingApplications{"NETSCAPE2.0", "ANIMEXTS1.0"};
// Where the graphic control extension keeps its disposal and transparency.
constexpr int kDisposalShift = 2;
constexpr std::uint8_t kDisposalBits = 0x07;
constexpr std::uint8_t kTransparentFlag = 0x01;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
// Where the first frame's blocks begin.
std::int64_t FirstBlocksAt = 0;

// Image sides from this size on do not fit a signed 16-bit value.
constexpr unsigned kTooLargeSide = 32768;

unsigned Word(int at) {
  return ReadBuffer[static_cast<std::size_t>(at)] | (ReadBuffer[static_cast<std::size_t>(at + 1)] << 8);
}

// Reads bytes.size() bytes; where the file ends first, the bytes not there
// are zeros and FileEndedEarly is set.
void ReadBytes(std::span<std::uint8_t> bytes) {
  std::size_t got = pc::ReadUpTo(GifFile, bytes);
  if (got == bytes.size()) return;
  std::ranges::fill(bytes.subspan(got), std::uint8_t{0});
  FileEndedEarly = true;
}

std::uint8_t ReadByte() {
  ReadBytes(std::span(ReadBuffer).first(1));
  return ReadBuffer[0];
}

void AppendMarker(std::uint8_t& index, int offset, RgbTriple colour) {
  index = static_cast<std::uint8_t>(ColorCount + offset);
  Palette[index] = colour;
}

void RememberPaletteBeforeTables() {
  PaletteBeforeTables = Palette;
  MarkersBeforeTables = {RedIndex, GreenIndex, BlueIndex, WhiteIndex, BlackIndex};
}

void RestorePaletteBeforeTables() {
  Palette = PaletteBeforeTables;
  RedIndex = MarkersBeforeTables[0];
  GreenIndex = MarkersBeforeTables[1];
  BlueIndex = MarkersBeforeTables[2];
  WhiteIndex = MarkersBeforeTables[3];
  BlackIndex = MarkersBeforeTables[4];
}

}  // namespace

void AppendMarkerColours() {
  if (ColorCount < kMarkerRoomBelow) {
    AppendMarker(RedIndex, 1, {63, 0, 0});
    AppendMarker(GreenIndex, 2, {0, 63, 0});
    AppendMarker(BlueIndex, 3, {0, 0, 63});
    AppendMarker(WhiteIndex, 4, {63, 63, 63});
    BlackIndex = static_cast<std::uint8_t>(ColorCount + 5);
    std::ranges::fill(std::as_writable_bytes(std::span(Palette).subspan(BlackIndex)), std::byte{0});
  }
  FilePalette = Palette;
}

namespace {

// Reads a colour table of 2 to the power (size bits + 1) entries as the
// picture's colours; the VGA takes 6 bits per component.
void ReadTable(std::uint8_t size_bits) {
  RestorePaletteBeforeTables();
  ColorCount = static_cast<std::int16_t>(1 << ((size_bits & kTableSizeBits) + 1));
  auto bytes = std::span(TableBytes).first(static_cast<std::size_t>(ColorCount) * 3);
  ReadBytes(bytes);
  for (std::size_t i = 0; i < static_cast<std::size_t>(ColorCount); ++i) {
    const std::uint8_t* rgb = &bytes[3 * i];
    Palette[i] = {static_cast<std::uint8_t>(rgb[0] >> 2), static_cast<std::uint8_t>(rgb[1] >> 2),
                  static_cast<std::uint8_t>(rgb[2] >> 2)};
  }
  AppendMarkerColours();
  HaveFileColors = true;
}

// Reads a frame's own colour table into Frame, the picture's palette left alone.
void ReadFrameTable(std::uint8_t size_bits) {
  Frame.own_colours = true;
  Frame.colour_count = 1 << ((size_bits & kTableSizeBits) + 1);
  auto bytes = std::span(TableBytes).first(static_cast<std::size_t>(Frame.colour_count) * 3);
  ReadBytes(bytes);
  for (std::size_t i = 0; i < static_cast<std::size_t>(Frame.colour_count); ++i) {
    const std::uint8_t* rgb = &bytes[3 * i];
    Frame.colours[i] = {static_cast<std::uint8_t>(rgb[0] >> 2), static_cast<std::uint8_t>(rgb[1] >> 2),
                        static_cast<std::uint8_t>(rgb[2] >> 2)};
  }
}

// A file without colour tables: ColorCount greys from black to white.
void UseGreyPalette(int colours) {
  RestorePaletteBeforeTables();
  ColorCount = static_cast<std::int16_t>(colours);
  for (int i = 0; i < colours; ++i) {
    auto grey = static_cast<std::uint8_t>(i * 63 / (colours - 1));
    Palette[static_cast<std::size_t>(i)] = {grey, grey, grey};
  }
  AppendMarkerColours();
}

// The graphic control extension's first sub-block: packed fields, the delay
// and the transparent index.
void NoteGraphicControl(std::uint8_t length) {
  if (length < 4) return;
  std::uint8_t packed = ReadBuffer[0];
  Frame.control.delay = static_cast<int>(Word(1));
  Frame.control.disposal = static_cast<Disposal>(std::min<int>((packed >> kDisposalShift) & kDisposalBits, 3));
  Frame.control.transparent = (packed & kTransparentFlag) != 0 ? ReadBuffer[3] : -1;
}

// The loop count, the sub-block after a looping application's name: 1, then
// the count.
void NoteLoopCount(std::string_view application, std::uint8_t length) {
  if (length < 3 || ReadBuffer[0] != 1) return;
  for (std::string_view name : kLoopingApplications) {
    if (application == name) LoopCount = static_cast<int>(Word(1));
  }
}

// Reads the label and sub-blocks of an extension, up to its empty block,
// noting what a graphic control or a looping application extension says.
void ReadExtension() {
  std::uint8_t label = ReadByte();
  std::array<char, 11> application{};
  std::size_t application_length = 0;
  bool first = true;
  for (std::uint8_t length = ReadByte(); length != 0; length = ReadByte(), first = false) {
    ReadBytes(std::span(ReadBuffer).first(length));
    if (label == kGraphicControlLabel && first) NoteGraphicControl(length);
    if (label == kApplicationLabel && first) {
      application_length = std::min<std::size_t>(length, application.size());
      std::memcpy(application.data(), ReadBuffer.data(), application_length);
    } else if (label == kApplicationLabel && application_length > 0) {
      NoteLoopCount({application.data(), application_length}, length);
      application_length = 0;
    }
  }
}

// Reads blocks up to the image separator; the control of a graphic control
// extension among them goes to the image that follows.
ImageVerdict FindImage() {
  Frame.control = FrameControl{};
  for (;;) {
    std::uint8_t introducer = ReadByte();
    if (introducer == kImageSeparator) return ImageVerdict::Readable;
    if (introducer == kTrailer) return ImageVerdict::NoPicture;
    if (introducer != kExtensionIntroducer) return ImageVerdict::BadBlock;
    ReadExtension();
  }
}

// The descriptor's fields after its separator into Frame, with its colour
// table when it has one; false for a size that cannot be shown.
bool ReadFrameFields(bool own_table_is_picture) {
  ReadBytes(std::span(ReadBuffer).subspan(1, 9));
  unsigned width = Word(5);
  unsigned height = Word(7);
  if (width == 0 || height == 0 || width >= kTooLargeSide || height >= kTooLargeSide) return false;
  Frame.left = static_cast<int>(Word(1));
  Frame.top = static_cast<int>(Word(3));
  Frame.width = static_cast<int>(width);
  Frame.height = static_cast<int>(height);
  std::uint8_t packed = ReadBuffer[9];
  Frame.interlaced = (packed & kInterlaceFlag) != 0;
  Frame.own_colours = false;
  Frame.colour_count = GlobalColourCount;
  Frame.colours = GlobalColours;
  if ((packed & kColorTableFlag) && own_table_is_picture) {
    ReadTable(packed);
    Frame.own_colours = true;
    Frame.colour_count = ColorCount;
    Frame.colours = Palette;
  } else if (packed & kColorTableFlag) {
    ReadFrameTable(packed);
  }
  return true;
}

// Reads the descriptor after its separator and the image's colour table.
ImageVerdict ReadDescriptorFields() {
  if (!ReadFrameFields(true)) return ImageVerdict::BadSize;
  ImageLeft = static_cast<std::int16_t>(Frame.left);
  ImageTop = static_cast<std::int16_t>(Frame.top);
  ImageWidth = static_cast<std::int16_t>(Frame.width);
  ImageHeight = static_cast<std::int16_t>(Frame.height);
  Interlaced = Frame.interlaced;
  return ImageVerdict::Readable;
}

// The LZW minimum code size; a file without tables gets greys enough for it.
ImageVerdict ReadMinCodeSize() {
  MinCodeSize = ReadByte();
  if (MinCodeSize < kSmallestMinCodeSize || MinCodeSize > kLargestMinCodeSize) return ImageVerdict::BadCodeSize;
  if (!HaveFileColors && (1 << MinCodeSize) > ColorCount) {
    UseGreyPalette(1 << std::min<int>(MinCodeSize, 8));
    GlobalColours = Palette;
    GlobalColourCount = ColorCount;
    Frame.colours = GlobalColours;
    Frame.colour_count = GlobalColourCount;
  }
  return ImageVerdict::Readable;
}

}  // namespace

bool OpenGifFile() {
  FileEndedEarly = false;
  return pc::OpenForReading(GifFile, FileName);
}

bool ReadGifHeader() {
  std::size_t got = pc::ReadUpTo(GifFile, std::span(ReadBuffer).first(13));
  // The signature is judged on the bytes there are; a file too short for
  // the header but not shown to be something else ends early.
  for (std::size_t i = 0; i < std::min<std::size_t>(got, 3); ++i) {
    if (UpCase(ReadBuffer[i]) != "GIF"[i]) return false;
  }
  if (got < 13) {
    FileEndedEarly = true;
    return false;
  }
  ColorCount = static_cast<std::int16_t>(1 << ((ReadBuffer[10] & kTableSizeBits) + 1));
  BackgroundIndex = ReadBuffer[11];
  LogicalWidth = static_cast<int>(Word(6));
  LogicalHeight = static_cast<int>(Word(8));
  LoopCount = -1;
  HasGlobalTable = (ReadBuffer[10] & kColorTableFlag) != 0;
  GlobalTableBits = ReadBuffer[10] & kTableSizeBits;
  return true;
}

void ReadColorTable() {
  RememberPaletteBeforeTables();
  HaveFileColors = false;
  if (HasGlobalTable) {
    ReadTable(GlobalTableBits);
  } else {
    UseGreyPalette(ColorCount);
  }
  GlobalColours = Palette;
  GlobalColourCount = ColorCount;
  FirstBlocksAt = pc::FilePosition(GifFile);
}

ImageVerdict ReadImageDescriptor() {
  if (FileEndedEarly) return ImageVerdict::EndedEarly;
  ImageVerdict verdict = FindImage();
  if (verdict == ImageVerdict::Readable) verdict = ReadDescriptorFields();
  if (verdict == ImageVerdict::Readable) verdict = ReadMinCodeSize();
  // Whatever the missing bytes seemed to say, the file just ended.
  if (FileEndedEarly) return ImageVerdict::EndedEarly;
  if (verdict != ImageVerdict::Readable) return verdict;
  McgaMode = !(ImageHeight > 200 || ImageWidth > 320);
  PictureReduced = false;
  // A reduced picture is shown in the 256-colour mode like one that fits.
  if (!McgaMode && FitLargePictures) {
    BeginReduction(ImageWidth, ImageHeight);
    McgaMode = true;
  }
  verdict = PrepareComposition();
  return FileEndedEarly ? ImageVerdict::EndedEarly : verdict;
}

ImageVerdict ReadNextFrame() {
  std::uint8_t introducer = 0;
  Frame.control = FrameControl{};
  for (;;) {
    if (pc::ReadUpTo(GifFile, std::span(&introducer, 1)) != 1 || introducer == kTrailer) {
      return ImageVerdict::NoPicture;
    }
    if (introducer == kImageSeparator) break;
    if (introducer != kExtensionIntroducer) return ImageVerdict::BadBlock;
    ReadExtension();
  }
  if (!ReadFrameFields(false)) return ImageVerdict::BadSize;
  MinCodeSize = ReadByte();
  if (MinCodeSize < kSmallestMinCodeSize || MinCodeSize > kLargestMinCodeSize) return ImageVerdict::BadCodeSize;
  return ImageVerdict::Readable;
}

std::int64_t FirstFramePosition() { return FirstBlocksAt; }

namespace {

// Skips count bytes; false when the file ends first.
bool SkipBytes(std::size_t count) {
  while (count > 0) {
    std::size_t piece = std::min(count, ReadBuffer.size());
    if (pc::ReadUpTo(GifFile, std::span(ReadBuffer).first(piece)) != piece) return false;
    count -= piece;
  }
  return true;
}

// Skips sub-blocks up to the empty one; false when the file ends first.
bool SkipSubBlocks() {
  std::uint8_t length = 0;
  for (;;) {
    if (pc::ReadUpTo(GifFile, std::span(&length, 1)) != 1) return false;
    if (length == 0) return true;
    if (!SkipBytes(length)) return false;
  }
}

// Skips a frame's descriptor after its separator, its colour table and its
// code size: false when the file ends first.
bool SkipFrameStart() {
  if (pc::ReadUpTo(GifFile, std::span(ReadBuffer).first(9)) != 9) return false;
  std::uint8_t packed = ReadBuffer[8];
  std::size_t table = (packed & kColorTableFlag) ? 3u << ((packed & kTableSizeBits) + 1) : 0;
  return SkipBytes(table + 1);
}

// Reads an application extension after its label, for its loop count, up
// to its data's first sub-block; false when the file ends first.
bool ReadApplicationStart() {
  std::uint8_t length = 0;
  if (pc::ReadUpTo(GifFile, std::span(&length, 1)) != 1) return false;
  if (length == 0) return true;
  if (pc::ReadUpTo(GifFile, std::span(ReadBuffer).first(length)) != length) return false;
  std::array<char, 11> name{};
  std::size_t name_length = std::min<std::size_t>(length, name.size());
  std::memcpy(name.data(), ReadBuffer.data(), name_length);
  if (pc::ReadUpTo(GifFile, std::span(&length, 1)) != 1) return false;
  if (length == 0) return true;
  if (pc::ReadUpTo(GifFile, std::span(ReadBuffer).first(length)) != length) return false;
  NoteLoopCount({name.data(), name_length}, length);
  return SkipSubBlocks();
}

// Counts the frames after the first, whose raster GifFile is past, into
// tally: a frame counts once its raster begins. The file may end where a
// block would begin; anywhere else it ends early.
void CountFurtherFrames(FrameTally& tally) {
  std::uint8_t introducer = 0;
  while (pc::ReadUpTo(GifFile, std::span(&introducer, 1)) == 1) {
    bool whole = true;
    if (introducer == kExtensionIntroducer) {
      whole = pc::ReadUpTo(GifFile, std::span(&introducer, 1)) == 1 &&
              (introducer == kApplicationLabel ? ReadApplicationStart() : SkipSubBlocks());
    } else if (introducer == kImageSeparator) {
      whole = SkipFrameStart();
      if (whole) ++tally.frames;
      whole = whole && SkipSubBlocks();
    } else {
      return;
    }
    if (!whole) {
      tally.ends_early = true;
      return;
    }
  }
}

}  // namespace

FrameTally CountFrames() {
  std::int64_t start = pc::FilePosition(GifFile);
  const FrameControl control = Frame.control;
  FrameTally tally{1, false};
  if (SkipSubBlocks()) {
    CountFurtherFrames(tally);
  } else {
    tally.ends_early = true;
  }
  Frame.control = control;
  // Without the way back to the first frame's raster the file is as good as
  // ended there.
  if (!pc::SeekFile(GifFile, start)) FileEndedEarly = true;
  return tally;
}

std::string_view RefusalMessage(ImageVerdict verdict) {
  switch (verdict) {
    case ImageVerdict::NoPicture: return "No Picture in GIF File";
    case ImageVerdict::BadSize: return "Unsupported GIF Image Size";
    case ImageVerdict::BadCodeSize: return "Invalid GIF Code Size";
    case ImageVerdict::BadBlock: return "Invalid GIF Block";
    case ImageVerdict::NoSuchFrame: return "No Such Frame in GIF File";
    case ImageVerdict::Readable:
    case ImageVerdict::EndedEarly: break;
  }
  return {};
}

void ResetGifState() {
  ReadBuffer.fill(0);
  TableBytes.fill(0);
  HasGlobalTable = false;
  GlobalTableBits = 0;
  HaveFileColors = false;
  PaletteBeforeTables = {};
  MarkersBeforeTables = {};
  LogicalWidth = LogicalHeight = 0;
  GlobalColours = {};
  GlobalColourCount = 0;
  Frame = FrameDescriptor{};
  LoopCount = -1;
  FirstBlocksAt = 0;
}

}  // namespace rastron
