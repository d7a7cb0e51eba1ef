/* What SDL's statically linked code reaches through the module rather than
   straight from the C library: the standard streams, and the loading of
   libraries. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The C library's stderr and stdin, as the module was loaded. */
__attribute__((visibility("hidden"))) FILE* rastron_sdl_stderr;
__attribute__((visibility("hidden"))) FILE* rastron_sdl_stdin;

__attribute__((constructor)) static void TakeStandardStreams(void) {
  rastron_sdl_stderr = stderr;
  rastron_sdl_stdin = stdin;
}

/* The C library's dlopen, which the linker gives this name. */
void* __real_dlopen(const char* file, int mode);

/* Whether the session's message bus runs (window.cpp). */
int rastron_session_bus_runs(void);

/* SDL loads D-Bus's client library to reach the session's message bus.
   Where no bus runs, or the window named it "disabled:", that would only
   map eight libraries to fail to connect (on the way to the first frame),
   and SDL would unload them again, losing what they allocated. */
__attribute__((visibility("hidden"))) void* __wrap_dlopen(const char* file, int mode) {
  static const char kDbusLibrary[] = "libdbus-1.so";
  static const char kDisabled[] = "disabled:";
  if (file != NULL && strncmp(file, kDbusLibrary, sizeof kDbusLibrary - 1) == 0) {
    const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus != NULL && strncmp(bus, kDisabled, sizeof kDisabled - 1) == 0) return NULL;
    if (!rastron_session_bus_runs()) return NULL;
  }
  return __real_dlopen(file, mode);
}
