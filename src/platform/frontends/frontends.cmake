# Libraries of the front-ends (included from the top-level CMakeLists.txt).

# The window front-end and the speaker: SDL2.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(rastron_frontends PUBLIC PkgConfig::SDL2)
