// Whether the run is a settings command (--list, --json, --get, --set) rather than the form:
// the platform's end then prints only what a command prints, with no screen to restore and
// the standard output of a failed file operation ("Runtime error") on standard error, so that
// standard output holds the command's answer alone.
#pragma once

namespace CommandMode {

void Enter();
bool Active();

}  // namespace CommandMode
