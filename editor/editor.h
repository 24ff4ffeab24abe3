// Editor: the program's run sequence, its title and the settings form.
#pragma once

#include "common/short_text.h"
#include "textscreen/text_screen.h"

namespace Editor {

// The program's title line: the title screen's, the console transcript's first line, and the
// window's title where a platform has one.
inline constexpr ShortText kTitle = MakeText("Blastmoor v1.0 - SaveGame Editor");

// The result line for the console; the title first, then the settings form's outcome.
extern ShortText ClosingMessage;
// The Editor's screen image, allocated by ConsoleStart.
extern ScreenBuffer MainBuffer;
// The attribute of the blank screen that the title and the form are drawn on.
constexpr CellAttr kBlankAttribute = 7;  // light grey on black

// The whole program: module start-up, then the run sequence; ends with status 0.
[[noreturn]] void RunProgram();
// Puts every module's state back as at the program's load, so that a platform can run the
// program again in the same process (the simulated PC, for fuzzing and soaks).
void ResetProgram();
// Blanks MainBuffer, shows the centred title and appends it to the console transcript.
void ShowTitle();
// Opens the profile file, runs the form until save or abort, leaves the result line.
void EditSettings();

}  // namespace Editor
