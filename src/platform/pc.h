// The emulated PC that the program runs on: text console, keyboard, speaker,
// clock, video BIOS, graphics kernel, memory, files and directories.
#pragma once

#include <array>
#include <cstdint>
#include <source_location>
#include <span>
#include <string_view>

#include "platform/keys.h"  // the codes ReadKey gives

namespace rastron::pc {

// ---------------------------------------------------------------- console

// The text screen is 80 columns by 25 rows; positions are 1-based.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

void ClearScreen();
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void SetTextColor(int colour);       // 0 to 15
void SetTextBackground(int colour);  // 0 to 7
int TextColor();
int TextBackground();
// Writes code page 437 bytes at the cursor, wrapping after column 80 and
// scrolling below row 25.
void WriteText(std::string_view cp437);
void WriteChar(std::uint8_t code);
// Decimal, right-aligned in a field of at least `width` characters.
void WriteNumber(long value, int width = 0);
void WriteLineBreak();

// True when a key code waits in the keyboard buffer; reads nothing.
bool KeyAvailable();
// The next key code: a character, or 0 followed by a scan code.
std::uint8_t ReadKey();
// A line typed at the cursor with echo; Backspace removes, Enter ends and
// moves to the next row. Keeps at most line.size() characters; returns the
// number kept.
int ReadLine(std::span<char> line);

void ToneOn(int hertz);
void ToneOff();
void Wait(int milliseconds);
// Milliseconds on the PC's clock since some fixed start.
std::int64_t Clock();
// Waits until a key code waits in the keyboard buffer or the clock reaches
// deadline, whichever comes first, showing the screen meanwhile; true when a
// key waits. A deadline already passed only looks at the buffer: nothing is
// shown, so that a late caller can catch up first.
bool AwaitKey(std::int64_t deadline);

// ---------------------------------------------------------------- video BIOS

constexpr std::uint8_t kTextVideoMode = 0x03;
constexpr std::uint8_t kMcgaVideoMode = 0x13;
constexpr int kMcgaWidth = 320;
constexpr int kMcgaHeight = 200;
constexpr int kVideoMemorySize = kMcgaWidth * kMcgaHeight;
// The monitor shows every mode at its shape, 4 wide by 3 high.
constexpr int kMonitorShapeWidth = 4;
constexpr int kMonitorShapeHeight = 3;

// BIOS function 0: sets a video mode; 0x13 clears the framebuffer and puts the
// colour registers to their defaults, 0x03 clears the text screen.
void BiosSetVideoMode(std::uint8_t mode);
// BIOS function 1: cursor start line in the high byte, end line in the low;
// bit 5 of the start line hides the cursor.
void BiosSetCursorShape(std::uint16_t shape);
// BIOS function 0x10/0x12: loads `count` colour registers from `first`, three
// 6-bit components each, from rgb (3 * count bytes).
void BiosSetColorRegisters(int first, int count, std::span<const std::uint8_t> rgb);
// A colour register's 6-bit component as an 8-bit one: its bits repeated
// below it, 0 to 0 and 63 to 255, each less than a step from v * 255 / 63.
constexpr std::uint8_t Widen6(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }
// The 64000-byte framebuffer of the 256-colour mode, one index per pixel.
std::span<std::uint8_t, kVideoMemorySize> VideoMemory();

// ---------------------------------------------------------------- graphics kernel

constexpr int kDetect = 0;     // driver number that asks for detection
constexpr int kVgaDriver = 9;  // the detected driver number of a VGA
constexpr int kGrOk = 0;
constexpr int kGrNotDetected = -2;
constexpr int kEgaWidth = 640;
constexpr int kEgaMaxHeight = 480;

// An EGA colour code, as the 16 palette registers hold it: six bits, rgbRGB
// from bit 5 down to bit 0. The capitals are the primary bits (blue at bit 0,
// green at bit 1, red at bit 2), each adding 42 to its component on the 0 to
// 63 scale; the small letters the secondary bits (blue at bit 3, green at 4,
// red at 5), each adding 21. A component thus shows 0, 21, 42 or 63.
constexpr int kEgaPrimaryBits = 0;    // where the primary bits start
constexpr int kEgaSecondaryBits = 3;  // where the secondary bits start
constexpr int kEgaPrimaryLevel = 42;
constexpr int kEgaSecondaryLevel = 21;
// The components in the order of their bits within each group of three.
enum class EgaComponent { Blue = 0, Green = 1, Red = 2 };

// The intensity, 0 to 63, that code shows for one component.
constexpr std::uint8_t EgaLevel(std::uint8_t code, EgaComponent component) {
  const int bit = static_cast<int>(component);
  return static_cast<std::uint8_t>(((code >> (kEgaPrimaryBits + bit)) & 1) * kEgaPrimaryLevel +
                                   ((code >> (kEgaSecondaryBits + bit)) & 1) * kEgaSecondaryLevel);
}

int RegisterEgaVgaDriver();
void InitGraph(int& driver, int& mode, std::string_view driver_path);
int GraphResult();
// Graph modes 0, 1, 2: 640 by 200, 350, 480 in 16 colours.
void SetGraphMode(int mode);
void RestoreCrtMode();
void CloseGraph();
void PutPixel(int x, int y, int colour);
// Puts colours[i] at (x + i, y), clipped to the screen like PutPixel.
void PutPixelRun(int x, int y, std::span<const std::uint8_t> colours);
// The pixels of the 16-colour screen, a byte each, kEgaWidth to a row, as
// many rows as its graph mode has. Colours may be written straight into
// them as long as PutPixelRun is then given them where they lie.
std::span<std::uint8_t> EgaPixels();
void SetPalette(int register_index, int ega_code);
void SetBkColor(int colour);

// ---------------------------------------------------------------- memory

// The largest block the heap can still give.
std::int32_t MaxAvail();
// Takes a block from the heap; empty when there is not enough.
std::span<std::uint8_t> GetMem(std::int32_t size);

// ---------------------------------------------------------------- files

// A file open for reading, byte by byte or in exact counts: its descriptor
// (-1 when closed) and the part of the read-ahead not yet taken. One file is
// read at a time; they share the read-ahead.
struct File {
  int descriptor = -1;
  std::size_t ahead_at = 0;
  std::size_t ahead_end = 0;

  bool IsOpen() const { return descriptor >= 0; }
};

// A text file open for writing, lines ended by CR LF. It is written under a
// temporary name in its own directory and takes its name only once it is
// complete and closed: an earlier file of that name stays whole until then,
// and a link planted under the name is replaced, never written through. One
// is written at a time; they share the write buffer.
struct TextFile {
  int descriptor = -1;

  bool IsOpen() const { return descriptor >= 0; }
};

// A directory held open, in which files are made by names relative to it:
// they land in that very directory whatever becomes of its path, or when it
// has none (removed, or deeper than a path can name). The default stands for
// the current directory itself.
constexpr int kCurrentDirectoryDescriptor = -100;
struct Directory {
  int descriptor = kCurrentDirectoryDescriptor;
};

// Opens path, relative to in unless it starts with "/", as a directory to
// make files in; false when it is no directory that can be found (the
// reason kept for FileFailureReason).
bool OpenDirectory(Directory& directory, std::string_view path, const Directory& in = {});
// Closes it; it then stands for the current directory again.
void Close(Directory& directory);
// Makes the directory current; false, with the reason kept, when it cannot
// be.
bool ChangeDirectory(const Directory& directory);
// Holds the current directory open as the one the program was started in,
// before anything changes it; names from the environment lead from there.
void HoldStartDirectory();
// That directory; the current directory where it was not held.
const Directory& StartDirectory();

// Which file a name gives: the directory it is in and its name there, and
// the file itself where there is one, so that two names of one file (a
// link, a name from another directory, a second name) are known as one.
struct FileIdentity {
  std::uint64_t directory_device = 0;
  std::uint64_t directory_inode = 0;
  std::array<char, 256> leaf{};
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
// Finds out which file name in the directory in gives; false when the
// directory it would be in cannot be found.
bool IdentifyFile(FileIdentity& identity, std::string_view name, const Directory& in = {});
// The two are one file, or would be once written: the same name in the same
// directory, or the same existing file.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Whether a new file may be put under name in the directory in: nothing is
// there, or a regular file (also through a link); else false, with the
// reason kept.
bool CanReplace(std::string_view name, const Directory& in = {});

// Why the last file operation that failed did: the system's words for it, or
// why the name was refused.
std::string_view FileFailureReason();

// Opens a regular file for reading, without waiting on it: anything else
// under the name (a FIFO, a device, a directory) is refused like a file that
// cannot be opened.
bool OpenForReading(File& file, std::string_view name);
// Reads exactly bytes.size() bytes; a short read ends the program with the
// run-time error report (read error 100).
void ReadExact(File& file, std::span<std::uint8_t> bytes, std::source_location where = std::source_location::current());
// Reads as many bytes as there are, up to bytes.size(); returns the count.
std::size_t ReadUpTo(File& file, std::span<std::uint8_t> bytes);
void Close(File& file);
// Where the next byte read comes from, counted from the file's start.
std::int64_t FilePosition(const File& file);
// Makes the next read start at position; false when the file cannot be
// moved there.
bool SeekFile(File& file, std::int64_t position);

// Begins a new text file to be put under name, in the directory in, when it
// is closed; false when it cannot be created (the directory may not be
// written) or what is under the name is no regular file that may be replaced
// (a directory, a device, a FIFO, also through a link), with the reason kept.
// The new file takes the earlier one's mode, and its owner where it may. A
// signal that ends the program meanwhile removes the unfinished file.
bool CreateTextFile(TextFile& file, std::string_view name, const Directory& in = {});
// Writes text and CR LF; a failed write ends the program with error 101,
// the file under name as it was.
void WriteTextLine(TextFile& file, std::string_view text, std::source_location where = std::source_location::current());
// Writes bytes as they are, with no line end (a picture file); a failed write
// ends the program with error 101, the file under name as it was.
void WriteBytes(TextFile& file, std::span<const std::uint8_t> bytes,
                std::source_location where = std::source_location::current());
// Writes out, closes and puts the file under its name; a failure ends the
// program with error 101, the file under name as it was.
void Close(TextFile& file, std::source_location where = std::source_location::current());

// Removes the regular file under name in the directory in; false when
// there is none there (nothing else under the name is removed).
bool RemoveFile(std::string_view name, const Directory& in = {});

// Removes the unfinished file of a program that ends while writing one; the
// file under its name stays as it was.
void DropUnfinishedFile();

// Writes width by height pixels, given as red, green, blue bytes row by row,
// as a PNG file made as text files are, in the directory in; false when it
// cannot be made or the picture not written, and a failed write or close
// ends the program with error 101.
bool WritePngFile(std::string_view name, int width, int height, std::span<const std::uint8_t> rgb,
                  const Directory& in = {});
// Writes the same PNG data on standard output, which is no file to make or
// replace; false when it cannot be encoded or written (the reason kept for
// FileFailureReason).
bool WritePngToStandardOutput(int width, int height, std::span<const std::uint8_t> rgb);

// ---------------------------------------------------------------- directories

// Result codes of the directory services, as DOS gives them.
constexpr int kDosOk = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;
constexpr int kDosNoMoreFiles = 18;

// Longest name a directory entry can have on this system.
constexpr int kMaxEntryName = 255;

// The record a directory search fills and continues from.
struct SearchRec {
  std::array<char, kMaxEntryName + 1> name{};
  int name_length = 0;
  std::uint8_t attributes = 0;
  std::string_view Name() const { return {name.data(), static_cast<std::size_t>(name_length)}; }
};

// Every kind of entry: read-only, hidden, system, volume label, directory, archive.
constexpr std::uint8_t kAnyFile = 0x3F;
constexpr std::uint8_t kDirectoryAttribute = 0x10;
constexpr std::uint8_t kHiddenAttribute = 0x02;
constexpr std::uint8_t kArchiveAttribute = 0x20;

// "*.GIF"-style masks match names in any case.
int FindFirst(std::string_view mask, std::uint8_t attributes, SearchRec& record);
int FindNext(SearchRec& record);
// The whole path of the current directory.
std::string_view CurrentDirectory();
// Makes path current; returns kDosOk or the failure's code.
int ChangeDirectory(std::string_view path);

// ---------------------------------------------------------------- program end

// Ends the program with an exit code, the front-end restored first.
[[noreturn]] void Exit(int code);
// Ends the program with "Runtime error NNN at XXXX:XXXX." and exit code NNN.
[[noreturn]] void RunTimeError(int code, std::source_location where = std::source_location::current());

}  // namespace rastron::pc
