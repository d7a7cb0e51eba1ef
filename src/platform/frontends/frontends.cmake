# The front-ends and their modules (included from the top-level
# CMakeLists.txt). Each front-end has a folder and a list of its sources
# here; a module's code is an object library as well, which the tests of that
# front-end link in directly.

set(RASTRON_FRONTENDS_DIR ${PROJECT_SOURCE_DIR}/src/platform/frontends)

# Where the modules are installed, below the installation's prefix; the
# program looks there from its own directory.
set(RASTRON_MODULE_DIR lib/rastron CACHE STRING "Where the front-end modules are installed, below the prefix")
file(RELATIVE_PATH RASTRON_INSTALLED_MODULES /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RASTRON_MODULE_DIR})

# In the program: the table and the choice among the front-ends, the modules'
# loaders, and the headless front-end.
add_library(rastron_frontends STATIC
  ${RASTRON_FRONTENDS_DIR}/registry.cpp
  ${RASTRON_FRONTENDS_DIR}/modules.cpp
  ${RASTRON_FRONTENDS_DIR}/module_frontend.cpp
  ${RASTRON_FRONTENDS_DIR}/sdl_loader.cpp
  ${RASTRON_FRONTENDS_DIR}/terminal_loader.cpp
  ${RASTRON_FRONTENDS_DIR}/headless/headless.cpp)
target_link_libraries(rastron_frontends PUBLIC rastron_core ZLIB::ZLIB PNG::PNG ${CMAKE_DL_LIBS})
set_property(SOURCE ${RASTRON_FRONTENDS_DIR}/modules.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  RASTRON_INSTALLED_MODULES="${RASTRON_INSTALLED_MODULES}/")

# The modules' side of their tables, in each module.
add_library(rastron_module_side STATIC ${RASTRON_FRONTENDS_DIR}/module_side.cpp)
set_target_properties(rastron_module_side PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(rastron_module_side PUBLIC ${PROJECT_SOURCE_DIR}/src)

# A module called file_name: its entry, its sources (in an object library
# target_objects as well, which the front-end's tests link in directly) and
# the libraries they need, the paths from this folder. It is built beside
# the program, exports its entry alone, and reaches the program only through
# the table the entry is given (module_host.cpp), so every name it uses is
# resolved when it is linked. The C++ library is linked in and kept inside,
# as the program's is: the shared one would cost a window's start 0.6 MiB
# of memory to load beside the program's own copy.
function(rastron_module target file_name)
  cmake_parse_arguments(PARSE_ARGV 2 MODULE "" "ENTRY" "SOURCES;LIBRARIES")
  list(TRANSFORM MODULE_SOURCES PREPEND ${RASTRON_FRONTENDS_DIR}/)
  add_library(${target}_objects OBJECT ${MODULE_SOURCES})
  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target}_objects PUBLIC rastron_module_side ${MODULE_LIBRARIES})

  add_library(${target} MODULE ${RASTRON_FRONTENDS_DIR}/${MODULE_ENTRY} ${RASTRON_FRONTENDS_DIR}/module_host.cpp)
  target_link_libraries(${target} PRIVATE ${target}_objects)
  target_link_options(${target} PRIVATE "LINKER:--no-undefined"
    "LINKER:--version-script=${RASTRON_FRONTENDS_DIR}/module.map" -static-libstdc++ "LINKER:--exclude-libs,libstdc++.a")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${RASTRON_FRONTENDS_DIR}/module.map)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file_name}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The program loads the module, so building it builds the module too.
  add_dependencies(rastron_frontends ${target})
endfunction()

# The window front-end and the speaker: SDL2.
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
rastron_require(SDL2_FOUND "SDL2" libsdl2-dev)
include(${RASTRON_FRONTENDS_DIR}/window/sdl_link.cmake)
rastron_module(rastron_sdl rastron-sdl ENTRY window/sdl_module.cpp
  SOURCES window/window.cpp window/compose_cache.cpp window/window_keys.cpp window/window_renderer.cpp window/sdl_speaker.cpp
  LIBRARIES rastron_sdl2 PNG::PNG ${CMAKE_DL_LIBS})

# The terminal: ncursesw for text screens and keys, libchafa for pictures.
pkg_check_modules(NCURSESW IMPORTED_TARGET ncursesw)
rastron_require(NCURSESW_FOUND "ncursesw" libncurses-dev)
pkg_check_modules(CHAFA IMPORTED_TARGET chafa)
rastron_require(CHAFA_FOUND "libchafa" libchafa-dev)
rastron_module(rastron_terminal rastron-terminal ENTRY terminal/terminal_module.cpp
  SOURCES terminal/terminal.cpp terminal/terminal_colours.cpp terminal/terminal_keys.cpp
    terminal/terminal_frames.cpp terminal/terminal_picture.cpp terminal/terminal_query.cpp terminal/terminal_restore.cpp
    terminal/terminal_terminfo.cpp terminal/terminal_tmux.cpp
  LIBRARIES PkgConfig::NCURSESW PkgConfig::CHAFA ZLIB::ZLIB PNG::PNG)
