// PathUtil: does a path name an existing file, relative to the current directory?
#pragma once

#include <stdint.h>

#include "common/short_text.h"

namespace PathUtil {

// 1 when `path` names an existing file (not a directory or volume label), 0 when not.
// The current directory afterwards is the one at the call; failing to return to it is fatal.
uint8_t LocateFile(ShortText path);

// Splits at the last backslash: directory part without that backslash (a lone backslash
// when it is the first character), name part after it. Used by LocateFile.
void SplitPath(ShortText path, ShortText& directory, ShortText& name);

}  // namespace PathUtil
