/*
 * Runs shell commands through a pipe, collecting what they print until they close it, then judges
 * success by the exit status.
 */
#include "tests/file_systems/shell.h"

#include <stdio.h>

namespace FileSystems {

bool Shell(const std::string& command, std::string* output) {
  // Without the parentheses, "a && b" would redirect only b's errors.
  FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[512];
  std::string text;
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return status == 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace FileSystems
