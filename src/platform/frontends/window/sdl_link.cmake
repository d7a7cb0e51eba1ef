# How the window module takes SDL2 (included from frontends.cmake): the
# target rastron_sdl2, which the module's code links, and
# RASTRON_SDL2_COPYRIGHT, SDL's copyright file when SDL's code is linked into
# the module (installed beside the program's own), empty otherwise, and
# RASTRON_SDL2_WAYLAND, 1 where the module's SDL has Wayland's driver, else 0.
#
# STATIC links SDL's own archive into the module, leaving out the drivers a
# window here does without: PulseAudio's (whose client library alone brings
# some twenty libraries to every start, 4.5 ms and 3.3 MiB), the console's
# KMS/DRM video and Wayland's video. The speaker then plays through ALSA,
# which reaches a sound server through its plugin, or through PipeWire's own
# client, which SDL loads only where it is installed; a Wayland desktop shows
# the window through its X server (XWayland). SHARED links SDL's shared
# library, with all its drivers. AUTO is STATIC where the archive is
# installed and SHARED where not.
set(RASTRON_SDL_LINK AUTO CACHE STRING "Link SDL2 into the window module: AUTO, STATIC or SHARED")
set_property(CACHE RASTRON_SDL_LINK PROPERTY STRINGS AUTO STATIC SHARED)

find_file(RASTRON_SDL2_ARCHIVE libSDL2.a HINTS ${SDL2_LIBDIR} ${SDL2_LIBRARY_DIRS} NO_CACHE)
add_library(rastron_sdl2 INTERFACE)
set(RASTRON_SDL2_COPYRIGHT "")
set(RASTRON_SDL2_WAYLAND 1)
if(RASTRON_SDL_LINK STREQUAL "SHARED" OR (RASTRON_SDL_LINK STREQUAL "AUTO" AND NOT RASTRON_SDL2_ARCHIVE))
  if(RASTRON_SDL_LINK STREQUAL "AUTO")
    message(STATUS "SDL2 for the window: shared, as its static archive libSDL2.a was not found")
  endif()
  target_link_libraries(rastron_sdl2 INTERFACE PkgConfig::SDL2)
  return()
endif()
if(NOT RASTRON_SDL2_ARCHIVE)
  message(FATAL_ERROR "RASTRON_SDL_LINK=STATIC, but SDL2's static archive libSDL2.a is missing "
    "(Debian package libsdl2-dev)")
endif()

# Debian builds the archive for programs: its code reaches the C library's
# stdin and stderr directly, which a shared module cannot. A copy of it in
# the build reaches them through the module's own variables instead, and
# loads libraries through the module's dlopen (window/sdl_static_glue.c).
set(archive ${PROJECT_BINARY_DIR}/libSDL2-window.a)
execute_process(COMMAND ${CMAKE_OBJCOPY} --redefine-sym stderr=rastron_sdl_stderr
  --redefine-sym stdin=rastron_sdl_stdin ${RASTRON_SDL2_ARCHIVE} ${archive} COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RASTRON_SDL2_ARCHIVE})

set(RASTRON_SDL2_WAYLAND 0)

# The drivers left out, and the libraries that only they use. Each driver's
# entry in SDL's list is made its dummy driver's, so the linker never takes
# the driver's code from the archive; the dummy drivers answer only when
# named, so SDL passes over those entries.
set(left_out PULSEAUDIO=DUMMYAUDIO KMSDRM=DUMMY Wayland=DUMMY)
set(their_libraries pulse-simple pulse drm gbm wayland-egl wayland-client wayland-cursor xkbcommon decor-0)
set(needed ${SDL2_STATIC_LIBRARIES})
list(REMOVE_ITEM needed SDL2 ${their_libraries})
list(REMOVE_DUPLICATES needed)
list(TRANSFORM left_out REPLACE "^([A-Za-z]+)=([A-Za-z]+)$" "LINKER:--defsym=\\1_bootstrap=\\2_bootstrap")

add_library(rastron_sdl2_glue STATIC ${RASTRON_FRONTENDS_DIR}/window/sdl_static_glue.c)
set_target_properties(rastron_sdl2_glue PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(rastron_sdl2 INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(rastron_sdl2 INTERFACE ${SDL2_CFLAGS_OTHER})
target_link_options(rastron_sdl2 INTERFACE ${left_out} "LINKER:--wrap=dlopen")
target_link_libraries(rastron_sdl2 INTERFACE ${archive} rastron_sdl2_glue ${needed})
find_file(sdl_copyright copyright PATHS /usr/share/doc/libsdl2-dev /usr/share/doc/libsdl2-2.0-0
  NO_DEFAULT_PATH NO_CACHE)
set(RASTRON_SDL2_COPYRIGHT ${sdl_copyright})
if(NOT RASTRON_SDL2_COPYRIGHT)
  message(FATAL_ERROR "SDL2's copyright file is missing (/usr/share/doc/libsdl2-dev/copyright): "
    "a window module that holds SDL's code must carry it")
endif()
message(STATUS "SDL2 ${SDL2_VERSION} for the window: linked statically, with the X11 video driver")
