# Libraries of the front-ends (included from the top-level CMakeLists.txt).

# The terminal: ncursesw for text screens and keys, libchafa for pictures.
# The program finds the SDL module with dlopen.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
pkg_check_modules(CHAFA REQUIRED IMPORTED_TARGET chafa)
target_link_libraries(rastron_frontends PUBLIC PkgConfig::NCURSESW PkgConfig::CHAFA ZLIB::ZLIB PNG::PNG ${CMAKE_DL_LIBS})

# The window front-end and the speaker: SDL2, in a module of their own built
# beside the program. The window's tests link the objects in directly.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(rastron_sdl_objects OBJECT ${RASTRON_SDL_SOURCES})
set_target_properties(rastron_sdl_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(rastron_sdl_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(rastron_sdl_objects PUBLIC PkgConfig::SDL2 PNG::PNG ${CMAKE_DL_LIBS})
add_library(rastron_sdl MODULE ${PROJECT_SOURCE_DIR}/src/platform/frontends/sdl_module.cpp)
target_link_libraries(rastron_sdl PRIVATE rastron_sdl_objects)
set_target_properties(rastron_sdl PROPERTIES PREFIX "" OUTPUT_NAME rastron-sdl
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} CXX_VISIBILITY_PRESET hidden)
# The program loads the module, so building it builds the module too.
add_dependencies(rastron_frontends rastron_sdl)
