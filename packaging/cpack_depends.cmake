# Read by cpack: the package depends on what the program and its terminal
# module link, and only recommends what the SDL module links (SDL2 for windows and sound), so that
# a server used over SSH does not pull in X11 and PulseAudio.

# dpkg-shlibdeps' list for binaries, without the libraries already in have.
function(rastron_shlibdeps binaries have out)
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(TOUCH "${work}/debian/control")
  execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${binaries}
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^.*Depends=" "" found "${found}")
  string(REPLACE ", " ";" found "${found}")
  string(REPLACE ", " ";" have "${have}")
  list(TRANSFORM have REPLACE " .*" "")
  set(kept "")
  foreach(entry IN LISTS found)
    string(REGEX REPLACE " .*" "" name "${entry}")
    list(FIND have "${name}" at)
    if(at EQUAL -1)
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  list(JOIN kept ", " kept)
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  rastron_shlibdeps("${CPACK_RASTRON_PROGRAM}" "" program_needs)
  rastron_shlibdeps("${CPACK_RASTRON_SDL_MODULE}" "${program_needs}" module_needs)
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${program_needs} ${CPACK_DEBIAN_PACKAGE_DEPENDS})
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${module_needs}")
endif()
