// The profile file from its open to its close, as every way of editing it goes through it:
// the form, and the settings given on a command line. Each leaves the result line in
// ClosingMessage, in the form's own words, so that every way reports alike.
#pragma once

#include <stdint.h>

#include "datafile/data_file.h"
#include "editor/fixed_text.h"
#include "editor/save_record.h"

namespace Editor {

// The profile file's DOS path, below the game's folder.
constexpr FixedText kProfilePath = Fixed("userdata\\users.dat");

// Opens "userdata\users.dat" for reading and writing, with no size test. On NotFound and
// CannotOpen, ClosingMessage gives the reason and nothing is open.
DataFile::OpenResult OpenProfile();

enum ProfileEnd : uint8_t {
  kProfileSaved = 0,      // `settings` written and the file closed: on the disk
  kProfileAborted = 1,    // nothing written, as asked
  kProfileChanged = 2,    // another program changed the file since the open: nothing written
  kProfileNotOnDisk = 3,  // written, but the close refused (a flush the disk refused)
  kProfileNoBackup = 4,   // the file as opened could not be kept beside it: nothing written
};

// Ends the open profile's session: with `save`, keeps the file as opened as its backup and
// stores `settings` (LoadSettings' values, with what the user changed), unless another program
// changed the file meanwhile or the backup could not be made; then closes it with its date and
// time kept. ClosingMessage says how it ended.
ProfileEnd CloseProfile(bool save, const SettingValues& settings);

}  // namespace Editor
