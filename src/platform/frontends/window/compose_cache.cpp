// A folder for libX11's compiled compose tables in the user's cache.
#include "platform/frontends/window/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace rastron::pc {
namespace {

// The folders below the user's cache, the last holding the tables.
constexpr std::array<const char*, 2> kFolders{"/rastron", "/rastron/compose"};

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether path is a folder of this user's that no one else may write to,
// not a link to one.
bool OwnFolder(const std::string& path) {
  struct stat entry {};
  return lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode) && entry.st_uid == geteuid() &&
         (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool Exists(const std::string& path) {
  struct stat entry {};
  return lstat(path.c_str(), &entry) == 0;
}

}  // namespace

std::string ComposeCacheFolder() {
  const std::string home = Setting("HOME");
  if (!Setting("XCOMPOSECACHE").empty() || home.empty() || home[0] != '/') return {};
  if (Exists(home + "/.compose-cache")) return {};
  std::string cache = Setting("XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') cache = home + "/.cache";
  mkdir(cache.c_str(), 0700);
  for (const char* folder : kFolders) {
    const std::string path = cache + folder;
    mkdir(path.c_str(), 0700);
    if (!OwnFolder(path)) return {};
  }
  return cache + kFolders.back();
}

}  // namespace rastron::pc
