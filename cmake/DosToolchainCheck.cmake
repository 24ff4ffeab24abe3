# BMEDIT_DOS_DEFAULT is ON when a g++ can compile 16-bit x86 code with the headers the core
# includes, so that a build on another host still works without the DOS program. That g++ is
# BMEDIT_DOS_CXX, the compiler of the DOS programs: the host's own when it is g++, else the g++
# on the PATH, so that a build with clang builds BMEDIT.COM and its suites too (clang has no
# -mregparm/-mrtd code of the size BMEDIT.COM's budget needs).
# A cross build (for Windows) never builds it.
set(BMEDIT_DOS_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(BMEDIT_DOS_CXX ${CMAKE_CXX_COMPILER} CACHE INTERNAL "The compiler of the DOS programs")
else()
  find_program(BMEDIT_DOS_GXX NAMES g++)
  set(BMEDIT_DOS_CXX ${BMEDIT_DOS_GXX} CACHE INTERNAL "The compiler of the DOS programs")
endif()
if(NOT CMAKE_CROSSCOMPILING AND BMEDIT_DOS_CXX AND
   CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|i.86|amd64")
  if(NOT DEFINED BMEDIT_HOST_TARGETS_16BIT)
    # Compile only: there is no 16-bit C++ library to link against, and the DOS build needs none.
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos_toolchain_probe.cpp)
    file(WRITE ${probe}
         "#include <stdint.h>\n#include <stddef.h>\nint main() { return sizeof(uint32_t) == 4 ? 0 : 1; }\n")
    execute_process(
      COMMAND ${BMEDIT_DOS_CXX} -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
              -c ${probe} -o ${probe}.o
      RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
    if(probe_status EQUAL 0)
      set(BMEDIT_HOST_TARGETS_16BIT ON CACHE INTERNAL "BMEDIT_DOS_CXX compiles 16-bit x86 code")
    else()
      set(BMEDIT_HOST_TARGETS_16BIT OFF CACHE INTERNAL "BMEDIT_DOS_CXX compiles 16-bit x86 code")
    endif()
  endif()
  message(STATUS "16-bit x86 code with ${BMEDIT_DOS_CXX}: ${BMEDIT_HOST_TARGETS_16BIT}")
  if(BMEDIT_HOST_TARGETS_16BIT)
    set(BMEDIT_DOS_DEFAULT ON)
  endif()
endif()
