# Libraries of the front-ends (included from the top-level CMakeLists.txt).

# The window front-end and the speaker: SDL2.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The terminal: ncursesw for text screens and keys, libchafa for pictures.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
pkg_check_modules(CHAFA REQUIRED IMPORTED_TARGET chafa)

target_link_libraries(rastron_frontends PUBLIC PkgConfig::SDL2 PkgConfig::NCURSESW PkgConfig::CHAFA ZLIB::ZLIB PNG::PNG)
