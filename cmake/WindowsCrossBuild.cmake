# build/windows/bmedit.exe: the Windows console program, cross-built by a build of its own
# (the same sources, configured with cmake/mingw-w64-x86_64.cmake) inside the Linux build.
#
# BMEDIT_WINDOWS_DEFAULT is ON on a Linux host where Debian's g++-mingw-w64-x86-64 (its -posix
# compiler) is installed; a host without it builds everything else.
set(BMEDIT_WINDOWS_DEFAULT OFF)
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_program(BMEDIT_MINGW_CXX x86_64-w64-mingw32-g++-posix)
  if(BMEDIT_MINGW_CXX)
    set(BMEDIT_WINDOWS_DEFAULT ON)
  endif()
endif()

# The nested build, in ${CMAKE_BINARY_DIR}/windows. With the tests on, it also cross-builds
# the Windows suites and registers them with Wine as the cross-compiling emulator, in the Wine
# prefix ${BMEDIT_WINE_DIRECTORY} that the Linux build's test fixture makes.
function(bmedit_add_windows_build)
  include(ExternalProject)
  set(BMEDIT_WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows CACHE INTERNAL "")
  set(BMEDIT_WINDOWS_EXE ${BMEDIT_WINDOWS_BINARY_DIR}/bmedit.exe CACHE INTERNAL "")
  set(BMEDIT_WINE_DIRECTORY ${CMAKE_BINARY_DIR}/wine CACHE INTERNAL "")
  ExternalProject_Add(bmedit_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${BMEDIT_WINDOWS_BINARY_DIR}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DBMEDIT_TESTS=${BMEDIT_TESTS}
      -DBMEDIT_WINE_DIRECTORY=${BMEDIT_WINE_DIRECTORY}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${BMEDIT_WINDOWS_EXE}
    USES_TERMINAL_BUILD OFF)
  # clang-tidy reads platform/windows/ (and the core as Windows compiles it) from the nested
  # build's own database, with the arguments that build lists for it.
  set_property(GLOBAL APPEND PROPERTY BMEDIT_TIDY_DATABASES windows)
endfunction()
