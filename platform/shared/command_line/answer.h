// The command line answered: the help, the version or a refusal printed, or the game's
// folder entered, before the program looks at its console. Shared by the programs that take
// a command line; their system's streams and folders are the host's (host.h).
#pragma once

#include "platform/shared/command_line/command_line.h"

namespace CommandLine {

// Parses argv (UTF-8) with the platform's habits and help, prints what it answers and enters
// the game's folder it names. Returns the exit status when the program is to end, -1 when it
// is to run in the current directory.
int Answer(int argc, char** argv, const Habits& habits, const HelpTexts& help_texts);

}  // namespace CommandLine
