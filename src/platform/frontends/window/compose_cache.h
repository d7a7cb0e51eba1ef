// A folder for libX11's compiled tables of the keyboard's compose sequences
// (dead keys, the Compose key), so that the window's input method opens
// from them instead of parsing the locale's table at every start.
#pragma once

#include <string>

namespace rastron::pc {

// The folder for the tables in the user's cache ($XDG_CACHE_HOME, else
// ~/.cache, then rastron/compose), made for the user alone where missing;
// empty where libX11 has a folder already (XCOMPOSECACHE, ~/.compose-cache),
// there is no home, or what stands under the name is no folder of the
// user's own.
std::string ComposeCacheFolder();

}  // namespace rastron::pc
