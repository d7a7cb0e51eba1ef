// Opening a GIF file and reading its header, colour table and image descriptor.
#include "gif/gif_reader.h"

#include <array>

#include "platform/pc.h"
#include "shell/state.h"

namespace rastron {
namespace {

// Receives what is read: the header, the descriptor, each data sub-block.
std::array<std::uint8_t, 256> ReadBuffer{};

constexpr int kYellow = 14;
constexpr int kBlack = 0;

std::uint8_t UpCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }

std::int16_t Word(int at) {
  return static_cast<std::int16_t>(ReadBuffer[static_cast<std::size_t>(at)] |
                                   (ReadBuffer[static_cast<std::size_t>(at + 1)] << 8));
}

void WriteSpaces(int count) {
  for (int i = 0; i < count; ++i) pc::WriteChar(' ');
}

void AppendMarker(std::uint8_t& index, int offset, RgbTriple colour) {
  index = static_cast<std::uint8_t>(ColorCount + offset);
  Palette[index] = colour;
}

}  // namespace

bool OpenGifFile() { return pc::OpenForReading(GifFile, FileName); }

bool ReadGifHeader() {
  pc::SetTextColor(kYellow);
  pc::SetTextBackground(kBlack);
  pc::WriteText(BoxTopLine);
  pc::WriteText(BoxSide);
  WriteSpaces(33);
  pc::WriteText(FileName);
  WriteSpaces(45 - static_cast<int>(FileName.size()));
  pc::WriteText(BoxSide);
  pc::ReadExact(GifFile, std::span(ReadBuffer).first(13));
  if (UpCase(ReadBuffer[0]) != 'G' || UpCase(ReadBuffer[1]) != 'I' || UpCase(ReadBuffer[2]) != 'F') return false;
  ColorCount = static_cast<std::int16_t>(1 << ((ReadBuffer[10] & 7) + 1));
  BackgroundIndex = ReadBuffer[11];
  return true;
}

void ReadColorTable() {
  for (int k = 0; k < ColorCount * 3; ++k) {
    pc::ReadExact(GifFile, std::span(ReadBuffer).first(1));
    RgbTriple& entry = Palette[static_cast<std::size_t>(k / 3)];
    std::uint8_t value = static_cast<std::uint8_t>(ReadBuffer[0] >> 2);
    (k % 3 == 0 ? entry.red : k % 3 == 1 ? entry.green : entry.blue) = value;
  }
  if (ColorCount < 253) {
    AppendMarker(RedIndex, 1, {63, 0, 0});
    AppendMarker(GreenIndex, 2, {0, 63, 0});
    AppendMarker(BlueIndex, 3, {0, 0, 63});
    AppendMarker(WhiteIndex, 4, {63, 63, 63});
    BlackIndex = static_cast<std::uint8_t>(ColorCount + 5);
    for (int i = BlackIndex; i < 256; ++i) Palette[static_cast<std::size_t>(i)] = RgbTriple{};
  }
  FilePalette = Palette;
}

void ReadImageDescriptor() {
  pc::ReadExact(GifFile, std::span(ReadBuffer).first(10));
  ImageLeft = Word(1);
  ImageTop = Word(3);
  ImageWidth = Word(5);
  ImageHeight = Word(7);
  Interlaced = (ReadBuffer[9] & 0x40) != 0;
  McgaMode = !(ImageHeight > 200 || ImageWidth > 320);
  pc::SetTextColor(kYellow);
  pc::SetTextBackground(kBlack);
  pc::WriteText(BoxSide);
  WriteSpaces(78);
  pc::WriteText(BoxSide);
  pc::WriteText(BoxSide);
  WriteSpaces(19);
  pc::WriteText("Image Size is ");
  pc::WriteNumber(ImageWidth, 3);
  pc::WriteText(" x ");
  pc::WriteNumber(ImageHeight, 3);
  pc::WriteText(" in ");
  pc::WriteNumber(ColorCount, 3);
  pc::WriteText(" colors");
  WriteSpaces(22);
  pc::WriteText(BoxSide);
  pc::WriteText(BoxBottomLine);
}

void ResetGifState() { ReadBuffer.fill(0); }

}  // namespace rastron
