// The emulated PC's file and directory services on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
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

std::int64_t FilePosition(const File& file) {
  if (!file.IsOpen()) return 0;
  off_t read_to = ::lseek(file.descriptor, 0, SEEK_CUR);
  return static_cast<std::int64_t>(read_to) - static_cast<std::int64_t>(file.ahead_end - file.ahead_at);
}

bool SeekFile(File& file, std::int64_t position) {
  if (!file.IsOpen() || position < 0 || ::lseek(file.descriptor, static_cast<off_t>(position), SEEK_SET) < 0) {
    return false;
  }
  return FillReadAhead(file) >= 0;
}

namespace {

// Why the last file operation that failed did, for its message.
std::array<char, 160> FailureReason{};

void NoteFailure(std::string_view reason) {
  const std::size_t length = std::min(reason.size(), FailureReason.size() - 1);
  std::memcpy(FailureReason.data(), reason.data(), length);
  FailureReason[length] = '\0';
}

void NoteSystemFailure(int error) { NoteFailure(std::strerror(error)); }

// The reason given for a name that is there but is no file a file could
// replace: a device, a FIFO, a socket.
constexpr std::string_view kNotRegularFile = "not a regular file";
constexpr std::string_view kDescriptorLink = "a link to an open descriptor, not a file";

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

// ------------------------------------------------ the file being written

static_assert(kCurrentDirectoryDescriptor == AT_FDCWD);

// The directory the text file being written is named in.
int OutputDirectory = AT_FDCWD;
// Set while the temporary file exists under TemporaryName: a signal that
// ends the program removes it.
volatile sig_atomic_t TemporaryExists = 0;
// The earlier file under the name, whose mode and owner the new one takes.
bool KeepEarlier = false;
struct stat Earlier {};

// The signals that end a program from outside, and what was installed for
// each before the file was begun.
constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kEndingSignals.size()> PreviousActions{};
bool HandlersInstalled = false;

void RemoveSignalHandlers() {
  if (!HandlersInstalled) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &PreviousActions[i], nullptr);
  HandlersInstalled = false;
}

// Removes the unfinished file, puts back what was there for the signal (the
// terminal's restoring handler, or the default end) and raises it again.
void OnEndingSignal(int signal_number) {
  if (TemporaryExists != 0) unlinkat(OutputDirectory, TemporaryName.data(), 0);
  TemporaryExists = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal_number) sigaction(signal_number, &PreviousActions[i], nullptr);
  }
  raise(signal_number);
}

// A signal that is ignored stays ignored.
void InstallSignalHandlers() {
  if (HandlersInstalled) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    sigaction(kEndingSignals[i], &action, &PreviousActions[i]);
    if (PreviousActions[i].sa_handler == SIG_IGN) sigaction(kEndingSignals[i], &PreviousActions[i], nullptr);
  }
  HandlersInstalled = true;
}

// Holds the ending signals back while the temporary file comes or goes
// and TemporaryExists is changed with it: a signal between the two would
// leave the file, or remove a name that is no longer ours.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kEndingSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// Creates the temporary file anew, never through a link; -1 when it cannot be.
int CreateTemporaryFile() {
  InstallSignalHandlers();
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    if (!MakeTemporaryName(attempt)) {
      NoteSystemFailure(ENAMETOOLONG);
      break;
    }
    const EndingSignalsHeld held;
    int descriptor = ::openat(OutputDirectory, TemporaryName.data(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      TemporaryExists = 1;
      return descriptor;
    }
    if (errno != EEXIST) {
      NoteSystemFailure(errno);
      break;
    }
  }
  RemoveSignalHandlers();
  return -1;
}

// Writes out the write buffer; false when the file took less.
bool DrainWriteBuffer(int descriptor) {
  std::size_t done = 0;
  while (done < WriteBuffered) {
    ssize_t put = ::write(descriptor, WriteBuffer.data() + done, WriteBuffered - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      NoteSystemFailure(put < 0 ? errno : ENOSPC);
      return false;
    }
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

// The temporary file goes; the file under the name stays as it was.
void RemoveTemporaryFile() {
  {
    const EndingSignalsHeld held;
    if (TemporaryExists != 0) ::unlinkat(OutputDirectory, TemporaryName.data(), 0);
    TemporaryExists = 0;
  }
  RemoveSignalHandlers();
}

// A text file that could not be written: its temporary file goes, the file
// under its name stays as it was, and the program ends with error 101.
[[noreturn]] void AbandonTextFile(TextFile& file, std::source_location where) {
  if (file.IsOpen()) ::close(file.descriptor);
  RemoveTemporaryFile();
  file = TextFile{};
  WriteBuffered = 0;
  RunTimeError(101, where);
}

// Whether what is under the name may be replaced by a new file: nothing, a
// regular file, or a link to one (the link is replaced, not written
// through). The earlier regular file's mode and owner are kept for the new.
// Whether name is a link to one of the process's open descriptors (as
// /dev/stdout is): the file behind it is another's to write, and the link
// is no file to replace.
bool LeadsToADescriptor(const char* name) {
  std::array<char, 64> target{};
  const ssize_t length = readlinkat(OutputDirectory, name, target.data(), target.size() - 1);
  if (length <= 0) return false;
  const std::string_view text(target.data(), static_cast<std::size_t>(length));
  return text.starts_with("/proc/") || text.starts_with("/dev/fd/");
}

bool MayReplace(const char* name) {
  KeepEarlier = false;
  struct stat target {};
  if (fstatat(OutputDirectory, name, &target, 0) != 0) {
    if (errno == ENOENT) return true;  // nothing there, or a link to nothing
    NoteSystemFailure(errno);
    return false;
  }
  if (S_ISDIR(target.st_mode)) {
    NoteSystemFailure(EISDIR);
    return false;
  }
  if (!S_ISREG(target.st_mode)) {
    NoteFailure(kNotRegularFile);
    return false;
  }
  if (LeadsToADescriptor(name)) {
    NoteFailure(kDescriptorLink);
    return false;
  }
  KeepEarlier = fstatat(OutputDirectory, name, &Earlier, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(Earlier.st_mode);
  return true;
}

// Gives the new file the earlier one's owner where this process may, then
// its mode (after the owner: a change of owner clears the set-id bits).
void KeepEarlierModeAndOwner(int descriptor) {
  if (!KeepEarlier) return;
  if (Earlier.st_uid != geteuid() || Earlier.st_gid != getegid()) {
    if (fchown(descriptor, Earlier.st_uid, Earlier.st_gid) != 0) {
      // Not allowed to give the file away: the group alone may still be kept.
      (void)fchown(descriptor, static_cast<uid_t>(-1), Earlier.st_gid);
    }
  }
  (void)fchmod(descriptor, Earlier.st_mode & 07777);
}

// Renames the finished temporary file to its name, which it replaces
// whatever is there, a link included; false, with the reason, when it
// cannot be.
bool PutUnderItsName() {
  const EndingSignalsHeld held;
  if (::renameat(OutputDirectory, TemporaryName.data(), OutputDirectory, TextFileName.data()) != 0) {
    NoteSystemFailure(errno);
    return false;
  }
  TemporaryExists = 0;
  return true;
}

}  // namespace

bool OpenDirectory(Directory& directory, std::string_view path, const Directory& in) {
  Close(directory);
  CPath name(path.empty() ? std::string_view(".") : path);
  if (!name.Ok()) {
    NoteSystemFailure(ENAMETOOLONG);
    return false;
  }
  int descriptor = ::openat(in.descriptor, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    NoteSystemFailure(errno);
    return false;
  }
  directory.descriptor = descriptor;
  return true;
}

void Close(Directory& directory) {
  if (directory.descriptor >= 0) ::close(directory.descriptor);
  directory = Directory{};
}

namespace {

// The directory the program was started in, once held.
Directory StartedIn;

}  // namespace

void HoldStartDirectory() {
  if (StartedIn.descriptor == AT_FDCWD) OpenDirectory(StartedIn, ".");
}

const Directory& StartDirectory() { return StartedIn; }

bool ChangeDirectory(const Directory& directory) {
  if (directory.descriptor == AT_FDCWD) return true;
  if (fchdir(directory.descriptor) != 0) {
    NoteSystemFailure(errno);
    return false;
  }
  return true;
}

bool IdentifyFile(FileIdentity& identity, std::string_view name, const Directory& in) {
  identity = FileIdentity{};
  const std::size_t slash = name.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string_view parent = slash == std::string_view::npos ? std::string_view(".") : name.substr(0, slash + 1);
  CPath path(name);
  CPath parent_path(parent);
  if (!path.Ok() || !parent_path.Ok() || leaf.size() >= identity.leaf.size()) {
    NoteSystemFailure(ENAMETOOLONG);
    return false;
  }
  struct stat info {};
  if (fstatat(in.descriptor, parent_path.c_str(), &info, 0) != 0) {
    NoteSystemFailure(errno);
    return false;
  }
  identity.directory_device = info.st_dev;
  identity.directory_inode = info.st_ino;
  std::memcpy(identity.leaf.data(), leaf.data(), leaf.size());
  identity.exists = fstatat(in.descriptor, path.c_str(), &info, 0) == 0;
  if (identity.exists) {
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
  }
  return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  const bool same_name = a.directory_device == b.directory_device && a.directory_inode == b.directory_inode &&
                         std::string_view(a.leaf.data()) == std::string_view(b.leaf.data());
  const bool same_file = a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  return same_name || same_file;
}

std::string_view FileFailureReason() { return FailureReason.data(); }

void NoteFileFailure(std::string_view reason) { NoteFailure(reason); }

bool CanReplace(std::string_view name, const Directory& in) {
  CPath path(name);
  if (!path.Ok() || name.empty()) {
    NoteSystemFailure(name.empty() ? ENOENT : ENAMETOOLONG);
    return false;
  }
  OutputDirectory = in.descriptor;
  return MayReplace(path.c_str());
}

bool CreateTextFile(TextFile& file, std::string_view name, const Directory& in) {
  CPath path(name);
  if (!path.Ok() || name.empty()) {
    NoteSystemFailure(name.empty() ? ENOENT : ENAMETOOLONG);
    return false;
  }
  OutputDirectory = in.descriptor;
  if (!MayReplace(path.c_str())) return false;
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
  KeepEarlierModeAndOwner(file.descriptor);
  int descriptor = file.descriptor;
  file = TextFile{};
  if (::close(descriptor) != 0) {
    NoteSystemFailure(errno);
    AbandonTextFile(file, where);
  }
  if (!PutUnderItsName()) AbandonTextFile(file, where);
  RemoveSignalHandlers();
}

bool WriteWholeFile(std::string_view name, std::span<const std::uint8_t> bytes, const Directory& in) {
  if (TemporaryExists != 0) {
    NoteFailure("another file is being written");
    return false;
  }
  TextFile file;
  if (!CreateTextFile(file, name, in)) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    ssize_t put = ::write(file.descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) NoteSystemFailure(put < 0 ? errno : ENOSPC);
    written = put > 0;
    done += written ? static_cast<std::size_t>(put) : 0;
  }
  if (written) KeepEarlierModeAndOwner(file.descriptor);
  if (::close(file.descriptor) != 0 && written) {
    NoteSystemFailure(errno);
    written = false;
  }
  written = written && PutUnderItsName();
  RemoveTemporaryFile();
  return written;
}

bool RemoveFile(std::string_view name, const Directory& in) {
  CPath path(name);
  struct stat info {};
  if (!path.Ok() || fstatat(in.descriptor, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return false;
  if (::unlinkat(in.descriptor, path.c_str(), 0) != 0) {
    NoteSystemFailure(errno);
    return false;
  }
  return true;
}

void DropUnfinishedFile() {
  if (TemporaryExists == 0) return;
  RemoveTemporaryFile();
  WriteBuffered = 0;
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
