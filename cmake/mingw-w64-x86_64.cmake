# Cross-compiles for 64-bit Windows with Debian's g++-mingw-w64-x86-64.
#
# The -posix compilers: their C++ library has std::thread and std::mutex, which GoogleTest
# needs. Everything links statically, so that bmedit.exe imports only the system's DLLs
# (KERNEL32, msvcrt) and runs on any Windows without a runtime beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BMEDIT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BMEDIT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BMEDIT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BMEDIT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BMEDIT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
