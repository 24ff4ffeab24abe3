// What a program that answers the command line and reports after a run asks of its system:
// its standard streams, its folders, its files and its words. Each program that links
// answer.cpp and after_run.cpp defines these once, in its own folder; texts are UTF-8 with
// '\n' line ends, and the program writes them in its system's own form.
#pragma once

#include <stdint.h>

#include "platform/shared/command_line/after_run.h"

namespace CommandLineHost {

enum class Stream : uint8_t { kOutput, kError };

// Writes `text` on the standard stream; false when it could not be written.
bool Write(Stream stream, const char* text);

// The system's words for why the last Write or EnterDirectory failed, without a full stop.
const char* LastFailure();

// Makes `path` the current directory; false when it cannot (see LastFailure).
bool EnterDirectory(const char* path);

enum class Entry : uint8_t { kMissing, kDirectory, kFile };
// What `path` names, following links; kMissing also for what cannot be looked at.
Entry EntryAt(const char* path);

// After a run:

// One row of the display's closing lines, code page 437, as the console shows it.
void AddScreenLine(const uint8_t* text, uint8_t length);
// Puts the rows added so far and then the program's own standard output on the console
// (kOutput), or on standard error (kError) after a run that showed no display.
void WriteClosingLines(Stream stream);

// The current directory in the system's form, or "" when it cannot be told.
const char* CurrentDirectory();
// The system's full name of the file that the DOS path `path` (`length` bytes) names, or ""
// when it cannot be told.
const char* FullNameOf(const uint8_t* path, uint8_t length);
// Why an open of `full_name` failed with the platform's `error`; kCannotOpen when the system
// does not tell.
AfterRun::Reason RefusalOf(uint16_t error, const char* full_name);
// The system's words for the platform's `error`.
const char* ErrorWords(uint16_t error);
// The size of `full_name` in bytes, or -1.
int64_t SizeOf(const char* full_name);
// Another entry of `full_name`'s folder whose name differs from its own only in letter case,
// or nullptr.
const char* CaseTwinOf(const char* full_name);
// When a saved file could not get its date and time back: true, with its name and the
// system's words for why; once.
bool TakeStampLoss(const char*& full_name, const char*& reason);

// The system's words in the lines after a run.
const AfterRun::Words& Words();

}  // namespace CommandLineHost
