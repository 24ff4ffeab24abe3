# What the tests need, looked for only when they are built (BMEDIT_TESTS): a missing tool or
# library stops the configure with the Debian package that provides it. The program itself
# needs nothing beyond CMake and a C++ compiler. The Debian package's checks need dpkg; where
# it is missing (no Debian system) they are left out with a note.

function(bmedit_test_needs_stop what package)
  message(FATAL_ERROR
    "The tests need ${what}. On Debian: apt-get install ${package} "
    "(tools/install-deps.sh installs everything the tests use); elsewhere from the system's "
    "packages (Homebrew on macOS); or configure with -DBMEDIT_TESTS=OFF to build only the "
    "program.")
endfunction()

# bmedit_test_needs_program(<variable> <program> <Debian package>)
function(bmedit_test_needs_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    bmedit_test_needs_stop("${program}" ${package})
  endif()
endfunction()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  bmedit_test_needs_stop("GoogleTest" libgtest-dev)
endif()

# The check scripts of the test command.
bmedit_test_needs_program(BMEDIT_GIT git git)
bmedit_test_needs_program(BMEDIT_CLANG_FORMAT clang-format clang-format)
bmedit_test_needs_program(BMEDIT_CLANG_TIDY clang-tidy clang-tidy)

# The terminal program's suites: the screen writer through libvterm, end to end in tmux and in
# GNU screen.
if(BMEDIT_TERMINAL)
  find_package(PkgConfig QUIET)
  if(NOT PkgConfig_FOUND)
    bmedit_test_needs_stop("pkg-config" pkg-config)
  endif()
  pkg_check_modules(BMEDIT_VTERM_CHECK QUIET vterm)
  if(NOT BMEDIT_VTERM_CHECK_FOUND)
    bmedit_test_needs_stop("libvterm" libvterm-dev)
  endif()
  bmedit_test_needs_program(BMEDIT_TMUX tmux tmux)
  # The program's link as clang's driver for macOS takes it.
  bmedit_test_needs_program(BMEDIT_CLANGXX clang++ clang)
  bmedit_test_needs_program(BMEDIT_SCREEN screen screen)
  # The real terminal emulators, each on a display of its own, typed into through X.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    bmedit_test_needs_program(BMEDIT_XVFB Xvfb xvfb)
    bmedit_test_needs_program(BMEDIT_XDOTOOL xdotool xdotool)
    bmedit_test_needs_program(BMEDIT_XTERM xterm xterm)
    bmedit_test_needs_program(BMEDIT_KITTY kitty kitty)
    bmedit_test_needs_program(BMEDIT_ST st stterm)
    bmedit_test_needs_program(BMEDIT_URXVT urxvt rxvt-unicode)
    bmedit_test_needs_program(BMEDIT_MLTERM mlterm mlterm)
    bmedit_test_needs_program(BMEDIT_ALACRITTY alacritty alacritty)
    bmedit_test_needs_program(BMEDIT_PTERM pterm pterm)
    bmedit_test_needs_program(BMEDIT_KONSOLE konsole konsole)
    bmedit_test_needs_program(BMEDIT_XFCE4_TERMINAL xfce4-terminal xfce4-terminal)
    bmedit_test_needs_program(BMEDIT_DBUS_RUN_SESSION dbus-run-session dbus-daemon)
  endif()
  # The product's tests: the manual page and the Debian package.
  if(NOT BMEDIT_SANITIZE)
    bmedit_test_needs_program(BMEDIT_MANDOC mandoc mandoc)
    if(BMEDIT_DPKG)
      bmedit_test_needs_program(BMEDIT_LINTIAN lintian lintian)
      bmedit_test_needs_program(BMEDIT_DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
    else()
      message(STATUS "The Debian package's tests are left out: no dpkg")
    endif()
  endif()
endif()

# BMEDIT.COM's tests run in DOSBox.
if(BMEDIT_DOS)
  bmedit_test_needs_program(BMEDIT_DOSBOX dosbox dosbox)
endif()
