// The source tree's folders include only downwards: each folder its own
// headers and those of the layers below it, the subsystems none of each
// other's and no front-end another front-end's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of src/, its layer from the bottom, and its group: folders of one
// layer and one group are siblings that must not include each other.
struct Folder {
  const char* path;
  int layer;
  const char* group;
};

constexpr std::array<Folder, 14> kFolders{{
    {"platform", 1, "pc"},
    {"platform/frontends", 2, "frontends"},
    {"platform/frontends/window", 2, "frontend"},
    {"platform/frontends/terminal", 2, "frontend"},
    {"platform/frontends/headless", 2, "frontend"},
    {"state", 3, "state"},
    {"screen", 4, "screen"},
    {"gif", 5, "subsystem"},
    {"select", 5, "subsystem"},
    {"palette", 5, "subsystem"},
    {"zoom", 5, "subsystem"},
    {"plot", 5, "subsystem"},
    {"shell", 6, "shell"},
    {"", 7, "main"},
}};

const Folder* FolderOf(const std::string& folder) {
  auto found = std::find_if(kFolders.begin(), kFolders.end(), [&](const Folder& f) { return f.path == folder; });
  return found != kFolders.end() ? &*found : nullptr;
}

// Why a file of from may not include a header of to; empty when it may.
std::string Forbidden(const Folder& from, const Folder& to) {
  if (&from == &to || to.layer < from.layer) return {};
  if (to.layer > from.layer) return "a layer above";
  if (std::string(from.group) == to.group) return "a sibling";
  return {};
}

TEST(LayersTest, EveryFolderIncludesOnlyItsOwnAndLowerLayers) {
  const fs::path source = fs::path(RASTRON_SOURCE_DIR) / "src";
  const std::regex include(R"re(^#include "([a-z_/]+)/[a-z_0-9]+\.h")re");
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    const std::string folder = entry.path().parent_path().lexically_relative(source).generic_string();
    const Folder* from = FolderOf(folder == "." ? "" : folder);
    ASSERT_NE(from, nullptr) << "a folder the layers do not name: " << folder;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include)) continue;
      const Folder* to = FolderOf(match[1].str());
      ASSERT_NE(to, nullptr) << entry.path() << ": " << line;
      EXPECT_EQ(Forbidden(*from, *to), "") << entry.path() << " includes " << match[1].str();
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
