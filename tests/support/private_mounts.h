// A mount namespace of the test process's own, where device nodes and small
// file systems are made without touching the system's.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace rastron::testing {

// Leaves the system's mount namespace: mounts made from now on are seen by
// this process and its children alone. False where that is not allowed.
inline bool EnterPrivateMounts() {
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return false;
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A fresh memory file system of size bytes at most, mounted on directory
// while it lives, so that the test's directory can be removed after it.
class MemoryFileSystem {
 public:
  explicit MemoryFileSystem(const std::filesystem::path& directory, const std::string& size = "4m")
      : directory_(directory) {
    std::filesystem::create_directories(directory);
    mounted_ = mount("tmpfs", directory.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~MemoryFileSystem() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path directory_;
  bool mounted_ = false;
};

// Makes the character devices that swallow writes and that refuse them.
inline bool MakeDeviceNodes(const std::filesystem::path& directory) {
  return mknod((directory / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
         mknod((directory / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

// What kind of file is under path, without following a link: "file",
// "directory", "character device", "fifo", "link", or "none".
inline std::string KindOf(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "none";
  if (S_ISREG(info.st_mode)) return "file";
  if (S_ISDIR(info.st_mode)) return "directory";
  if (S_ISCHR(info.st_mode)) return "character device";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISLNK(info.st_mode)) return "link";
  return "other";
}

}  // namespace rastron::testing
