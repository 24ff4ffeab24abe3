// The command line answered: the help, the version or a refusal printed, or the game's
// folder entered, before the program looks at its console. Shared by the programs that take
// a command line; their system's streams and folders are the host's (host.h).
#pragma once

#include "platform/shared/command_line/command_line.h"

namespace CommandLine {

// Parses argv (UTF-8) with the platform's habits and help, prints what it answers and enters
// the game's folder it names. A settings command (--list, --json, --get, --set) and
// --restore are run there and answered in full. Returns the exit status when the program is to end,
// -1 when it is to run the form in the current directory.
int Answer(int argc, char** argv, const Habits& habits, const HelpTexts& help_texts);

// Writes `text` on standard output: kStatusShown, or kStatusRefused after the failure's line
// on standard error (a full disk, a closed pipe is no success).
int Show(const Text& text);

// Enters the game's folder that `argument` names: itself, or the one above its userdata
// folder or above userdata's save file. -1 when entered, else the exit status after the
// refusal's line on standard error.
int EnterGameFolder(const char* argument, const Habits& habits);

// A settings command's run, in the game's folder that argv names (settings_answer.cpp): its
// answer on standard output, its refusal and the reasons of a run without a save on standard
// error, as after the form. Returns the exit status.
int AnswerSettings(int argc, char** argv, const Habits& habits);

}  // namespace CommandLine
