// The D-Bus client library that SDL loads at its start, kept for the run.
#pragma once

#include <dlfcn.h>

namespace rastron::pc {

// SDL's sound started alone (the speaker of a terminal run) loads libdbus
// itself, and unloads it at once where there is no session bus, without
// shutting it down: the memory that libdbus set up for its threads would be
// left held by a library that is gone. Loaded here first, never to be
// unloaded, it stays to the end of the run, as it does wherever another
// library links it. SDL would load it anyway; where it is missing, SDL does
// without it.
inline void KeepBusLibraryLoaded() { (void)dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE); }

}  // namespace rastron::pc
