// The folder given to libX11 for its compiled compose tables: made in the
// user's cache for the user alone, and none where libX11 has a folder of its
// own or where what stands under the name is not the user's own folder.
#include "platform/frontends/window/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/saved_settings.h"
#include "support/temporary_directory.h"

namespace rastron::pc {
namespace {

namespace fs = std::filesystem;

TEST(ComposeCacheTest, AFolderOfTheUsersOwnInTheCacheUnlessLibX11HasOne) {
  struct Case {
    const char* name;
    const char* made;     // a folder made below home first; "" for none
    const char* linked;   // a link to home made below it; "" for none
    const char* setting;  // set to a folder below home; "" for none
    const char* folder;   // expected, below home; "" for none
  };
  const Case kCases[] = {
      {"a home alone", "", "", "", ".cache/rastron/compose"},
      {"a cache of the user's", ".cache", "", "", ".cache/rastron/compose"},
      {"the cache moved", "", "", "XDG_CACHE_HOME", "elsewhere/rastron/compose"},
      {"libX11's own folder in the home", ".compose-cache", "", "", ""},
      {"libX11's folder named", "", "", "XCOMPOSECACHE", ""},
      {"a link planted under the name", ".cache", ".cache/rastron", "", ""},
  };
  const testing::SavedSettings saved{"HOME", "XDG_CACHE_HOME", "XCOMPOSECACHE"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path home = testing::NewTemporaryDirectory("rastron-compose-");
    ASSERT_FALSE(home.empty());
    if (*c.made != '\0') fs::create_directories(home / c.made);
    if (*c.linked != '\0') fs::create_directory_symlink(home, home / c.linked);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XCOMPOSECACHE");
    if (*c.setting != '\0') {
      fs::create_directories(home / "elsewhere");
      setenv(c.setting, (home / "elsewhere").c_str(), 1);
    }
    const std::string folder = ComposeCacheFolder();
    if (*c.folder == '\0') {
      EXPECT_EQ(folder, "");
    } else {
      EXPECT_EQ(folder, (home / c.folder).string());
      struct stat entry {};
      ASSERT_EQ(lstat(folder.c_str(), &entry), 0);
      EXPECT_TRUE(S_ISDIR(entry.st_mode));
      EXPECT_EQ(entry.st_mode & 0777, 0700u);
    }
    // Nothing is made through a link.
    EXPECT_FALSE(fs::exists(home / "compose"));
    fs::remove_all(home);
  }
}

}  // namespace
}  // namespace rastron::pc
