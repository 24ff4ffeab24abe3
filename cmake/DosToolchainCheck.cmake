# BMEDIT_DOS_DEFAULT is ON when the host g++ can compile 16-bit x86 code with the headers
# the core includes, so that a build on another host still works without the DOS program.
# A cross build (for Windows) never builds it.
set(BMEDIT_DOS_DEFAULT OFF)
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|i.86|amd64")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti")
  # Compile only: there is no 16-bit C++ library to link against, and the DOS build needs none.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles("#include <stdint.h>\n#include <stddef.h>\nint main() { return sizeof(uint32_t) == 4 ? 0 : 1; }" BMEDIT_HOST_TARGETS_16BIT)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
  if(BMEDIT_HOST_TARGETS_16BIT)
    set(BMEDIT_DOS_DEFAULT ON)
  endif()
endif()
