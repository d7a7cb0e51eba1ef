// The emulated PC's file and directory services on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"

namespace rastron::pc {
namespace {

// A path turned into a NUL-terminated string; longer ones are refused.
class CPath {
 public:
  explicit CPath(std::string_view path) {
    ok_ = path.size() < buffer_.size() && path.find('\0') == std::string_view::npos;
    if (ok_) {
      std::memcpy(buffer_.data(), path.data(), path.size());
      buffer_[path.size()] = '\0';
    }
  }
  bool Ok() const { return ok_; }
  const char* c_str() const { return buffer_.data(); }

 private:
  // Only the name and its NUL are ever written or read.
  std::array<char, PATH_MAX> buffer_;
  bool ok_ = false;
};

// The directory being searched and the mask its entries are matched with.
DIR* SearchDirectory = nullptr;
std::array<char, 256> SearchMask{};
std::uint8_t SearchAttributes = 0;

// The current directory as last asked for.
std::array<char, PATH_MAX> CurrentPath{};

// Read-ahead for the file being read.
std::array<std::uint8_t, 1 << 16> ReadAhead{};
// Write buffer of the text file being written (one at a time), and how much
// of it is filled.
std::array<char, 1 << 12> WriteBuffer{};
std::size_t WriteBuffered = 0;
// The name the text file being written takes when it is closed, and the
// temporary name it is written under until then, beside it.
std::array<char, PATH_MAX> TextFileName{};
std::array<char, PATH_MAX> TemporaryName{};
// How many temporary names are tried before a text file counts as one that
// cannot be created.
constexpr int kTemporaryNameTries = 64;

int DosCodeOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return kDosAccessDenied;
    default: return kDosPathNotFound;
  }
}

// Whether a directory entry is a directory, from the entry's own type where
// the file system gives it; only an entry of unknown type and a link (which
// counts as what it leads to) cost a look at the file itself.
bool IsDirectory(const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type == DT_DIR;
  struct stat info {};
  return fstatat(dirfd(SearchDirectory), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// The DOS attributes of a directory entry: directory, hidden for dot names,
// archive for the rest. Whether a file may be written is not asked for each
// entry of a large directory: the opening of a file tells.
std::uint8_t AttributesOf(const dirent& entry) {
  std::uint8_t attributes = IsDirectory(entry) ? kDirectoryAttribute : kArchiveAttribute;
  if (entry.d_name[0] == '.') attributes |= kHiddenAttribute;
  return attributes;
}

// Directories and hidden entries are found only when the attribute mask asks
// for them, as DOS does.
bool Wanted(std::uint8_t attributes) {
  if ((attributes & kDirectoryAttribute) && !(SearchAttributes & kDirectoryAttribute)) return false;
  if ((attributes & kHiddenAttribute) && !(SearchAttributes & kHiddenAttribute)) return false;
  return true;
}

int NextMatch(SearchRec& record) {
  if (SearchDirectory == nullptr) return kDosNoMoreFiles;
  while (const dirent* entry = readdir(SearchDirectory)) {
    if (fnmatch(SearchMask.data(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    std::uint8_t attributes = AttributesOf(*entry);
    if (!Wanted(attributes)) continue;
    std::size_t length = std::strlen(entry->d_name);
    if (length > kMaxEntryName) continue;
    std::memcpy(record.name.data(), entry->d_name, length);
    record.name[length] = '\0';
    record.name_length = static_cast<int>(length);
    record.attributes = attributes;
    return kDosOk;
  }
  closedir(SearchDirectory);
  SearchDirectory = nullptr;
  return kDosNoMoreFiles;
}

}  // namespace

// ---------------------------------------------------------------- files

// Reads the next part of the file into the read-ahead; returns the count
// read, 0 at the end of the file and -1 on a read error.
ssize_t FillReadAhead(File& file) {
  ssize_t got = 0;
  do {
    got = ::read(file.descriptor, ReadAhead.data(), ReadAhead.size());
  } while (got < 0 && errno == EINTR);
  file.ahead_at = 0;
  file.ahead_end = got > 0 ? static_cast<std::size_t>(got) : 0;
  return got;
}

bool OpenForReading(File& file, std::string_view name) {
  CPath path(name);
  if (!path.Ok() || name.empty()) return false;
  // Without O_NONBLOCK a FIFO would hold the open until a writer came.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  file.descriptor = descriptor;
  if (FillReadAhead(file) < 0) {
    Close(file);
    return false;
  }
  return true;
}

void ReadExact(File& file, std::span<std::uint8_t> bytes, std::source_location where) {
  if (!file.IsOpen()) RunTimeError(103, where);
  if (ReadUpTo(file, bytes) != bytes.size()) RunTimeError(100, where);
}

std::size_t ReadUpTo(File& file, std::span<std::uint8_t> bytes) {
  if (!file.IsOpen()) return 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (file.ahead_at == file.ahead_end && FillReadAhead(file) <= 0) break;
    std::size_t count = std::min(bytes.size() - done, file.ahead_end - file.ahead_at);
    std::memcpy(bytes.data() + done, ReadAhead.data() + file.ahead_at, count);
    file.ahead_at += count;
    done += count;
  }
  return done;
}

void Close(File& file) {
  if (file.IsOpen()) ::close(file.descriptor);
  file = File{};
}

namespace {

// Puts into TemporaryName a name in the directory of TextFileName that try
// number attempt has not used; false when it would not fit.
bool MakeTemporaryName(int attempt) {
  std::string_view final_name(TextFileName.data());
  std::size_t directory_length = final_name.rfind('/') + 1;  // 0 without a directory
  std::array<char, 32> leaf{};
  unsigned mixed = (static_cast<unsigned>(getpid()) * 2654435761u) ^ (static_cast<unsigned>(attempt) * 40503u);
  int leaf_length = std::snprintf(leaf.data(), leaf.size(), ".rastron-%08x.tmp", mixed);
  if (directory_length + static_cast<std::size_t>(leaf_length) >= TemporaryName.size()) return false;
  std::memcpy(TemporaryName.data(), final_name.data(), directory_length);
  std::memcpy(TemporaryName.data() + directory_length, leaf.data(), static_cast<std::size_t>(leaf_length) + 1);
  return true;
}

// Creates the temporary file anew, never through a link; -1 when it cannot be.
int CreateTemporaryFile() {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    if (!MakeTemporaryName(attempt)) return -1;
    int descriptor =
        ::open(TemporaryName.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// Writes out the write buffer; false when the file took less.
bool DrainWriteBuffer(int descriptor) {
  std::size_t done = 0;
  while (done < WriteBuffered) {
    ssize_t put = ::write(descriptor, WriteBuffer.data() + done, WriteBuffered - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  WriteBuffered = 0;
  return true;
}

bool Buffer(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    if (WriteBuffered == WriteBuffer.size() && !DrainWriteBuffer(descriptor)) return false;
    std::size_t count = std::min(bytes.size(), WriteBuffer.size() - WriteBuffered);
    std::memcpy(WriteBuffer.data() + WriteBuffered, bytes.data(), count);
    WriteBuffered += count;
    bytes.remove_prefix(count);
  }
  return true;
}

// A text file that could not be written: its temporary file goes, the file
// under its name stays as it was, and the program ends with error 101.
[[noreturn]] void AbandonTextFile(TextFile& file, std::source_location where) {
  if (file.IsOpen()) ::close(file.descriptor);
  ::unlink(TemporaryName.data());
  file = TextFile{};
  WriteBuffered = 0;
  RunTimeError(101, where);
}

}  // namespace

bool CreateTextFile(TextFile& file, std::string_view name) {
  CPath path(name);
  if (!path.Ok() || name.empty()) return false;
  // A directory under the name could never be replaced by the file.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  std::memcpy(TextFileName.data(), path.c_str(), name.size() + 1);
  int descriptor = CreateTemporaryFile();
  if (descriptor < 0) return false;
  file.descriptor = descriptor;
  WriteBuffered = 0;
  return true;
}

void WriteTextLine(TextFile& file, std::string_view text, std::source_location where) {
  if (!file.IsOpen()) RunTimeError(103, where);
  if (!Buffer(file.descriptor, text) || !Buffer(file.descriptor, "\r\n")) AbandonTextFile(file, where);
}

void WriteBytes(TextFile& file, std::span<const std::uint8_t> bytes, std::source_location where) {
  if (!file.IsOpen()) RunTimeError(103, where);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!Buffer(file.descriptor, text)) AbandonTextFile(file, where);
}

void Close(TextFile& file, std::source_location where) {
  if (!file.IsOpen()) return;
  if (!DrainWriteBuffer(file.descriptor)) AbandonTextFile(file, where);
  int descriptor = file.descriptor;
  file = TextFile{};
  if (::close(descriptor) != 0) AbandonTextFile(file, where);
  // The rename replaces whatever is under the name, a link included.
  if (std::rename(TemporaryName.data(), TextFileName.data()) != 0) AbandonTextFile(file, where);
}

// ---------------------------------------------------------------- directories

int FindFirst(std::string_view mask, std::uint8_t attributes, SearchRec& record) {
  if (SearchDirectory != nullptr) closedir(SearchDirectory);
  SearchDirectory = nullptr;
  if (mask.size() >= SearchMask.size()) return kDosFileNotFound;
  std::memcpy(SearchMask.data(), mask.data(), mask.size());
  SearchMask[mask.size()] = '\0';
  SearchAttributes = attributes;
  SearchDirectory = opendir(".");
  if (SearchDirectory == nullptr) return DosCodeOf(errno);
  // A current directory that was removed still opens, empty: it is no longer there.
  struct stat info {};
  if (fstat(dirfd(SearchDirectory), &info) == 0 && info.st_nlink == 0) {
    closedir(SearchDirectory);
    SearchDirectory = nullptr;
    return kDosPathNotFound;
  }
  return NextMatch(record);
}

int FindNext(SearchRec& record) { return NextMatch(record); }

std::string_view CurrentDirectory() {
  if (getcwd(CurrentPath.data(), CurrentPath.size()) == nullptr) {
    // The directory we are in no longer has a path (it was removed).
    return {};
  }
  return CurrentPath.data();
}

int ChangeDirectory(std::string_view path) {
  if (path.empty()) return kDosOk;
  CPath target(path);
  if (!target.Ok()) return kDosPathNotFound;
  if (chdir(target.c_str()) != 0) return DosCodeOf(errno);
  return kDosOk;
}

}  // namespace rastron::pc
