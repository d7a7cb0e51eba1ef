/* The standard streams for SDL's statically linked code, which reaches them
   through these variables of the module's own. */
#include <stdio.h>

/* The C library's stderr and stdin, as the module was loaded. */
__attribute__((visibility("hidden"))) FILE* rastron_sdl_stderr;
__attribute__((visibility("hidden"))) FILE* rastron_sdl_stdin;

__attribute__((constructor)) static void TakeStandardStreams(void) {
  rastron_sdl_stderr = stderr;
  rastron_sdl_stdin = stdin;
}
