// The shell, for the file-system suites' mounts and the other program's changes.
#pragma once

#include <string>

namespace FileSystems {

// Runs `command` with sh, its standard error with its output; that output in `output`, its
// success as the result.
bool Shell(const std::string& command, std::string* output = nullptr);

// `text` in single quotes, for a path without one.
std::string Quoted(const std::string& text);

}  // namespace FileSystems
