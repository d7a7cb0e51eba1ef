# The front-ends' modules and their libraries (included from the top-level
# CMakeLists.txt). Each module's code is an object library as well, which
# the tests of that front-end link in directly.

target_link_libraries(rastron_frontends PUBLIC ZLIB::ZLIB PNG::PNG ${CMAKE_DL_LIBS})

# A module called file_name of the objects of target, built beside the
# program. What it uses of the program itself is found in the program when
# the module is loaded (the program exports its symbols).
function(rastron_module target file_name entry_source)
  add_library(${target} MODULE ${entry_source})
  target_link_libraries(${target} PRIVATE ${target}_objects)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} CXX_VISIBILITY_PRESET hidden)
  # The program loads the module, so building it builds the module too.
  add_dependencies(rastron_frontends ${target})
endfunction()

# The window front-end and the speaker: SDL2.
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
rastron_require(SDL2_FOUND "SDL2" libsdl2-dev)
add_library(rastron_sdl_objects OBJECT ${RASTRON_SDL_SOURCES})
set_target_properties(rastron_sdl_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(rastron_sdl_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(rastron_sdl_objects PUBLIC PkgConfig::SDL2 PNG::PNG ${CMAKE_DL_LIBS})
rastron_module(rastron_sdl rastron-sdl ${PROJECT_SOURCE_DIR}/src/platform/frontends/sdl_module.cpp)

# The terminal: ncursesw for text screens and keys, libchafa for pictures.
pkg_check_modules(NCURSESW IMPORTED_TARGET ncursesw)
rastron_require(NCURSESW_FOUND "ncursesw" libncurses-dev)
pkg_check_modules(CHAFA IMPORTED_TARGET chafa)
rastron_require(CHAFA_FOUND "libchafa" libchafa-dev)
add_library(rastron_terminal_objects OBJECT ${RASTRON_TERMINAL_SOURCES})
set_target_properties(rastron_terminal_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(rastron_terminal_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(rastron_terminal_objects PUBLIC PkgConfig::NCURSESW PkgConfig::CHAFA ZLIB::ZLIB PNG::PNG)
rastron_module(rastron_terminal rastron-terminal ${PROJECT_SOURCE_DIR}/src/platform/frontends/terminal_module.cpp)
