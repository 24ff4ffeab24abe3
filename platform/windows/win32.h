// <windows.h> for the files of this platform that call Win32, and only for them: it maps names
// like GetFileAttributes to their A or W form by macro, which would rename the platform
// interface's functions of the same names. Include it after platform/platform.h.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef GetFileAttributes
