// Wuffs' GIF decoder for the decoding benchmark, built from the single-file
// release named when the build is configured.
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include RASTRON_WUFFS_SOURCE
