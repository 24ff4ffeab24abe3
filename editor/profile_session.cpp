#include "editor/profile_session.h"

#include "editor/editor.h"

namespace Editor {
namespace {

constexpr FixedText kSavedMessage = Fixed("SaveGame successfully updated, enjoy!");
constexpr FixedText kAbortedMessage = Fixed("Changes were aborted...");

// The result line for each way the profile file can fail to open, after the quoted path.
struct OpenFailure {
  DataFile::OpenResult result;
  FixedText reason;
};
constexpr OpenFailure kOpenFailures[] = {
    {DataFile::kNotFound, Fixed(" not found, aborting...")},
    {DataFile::kCannotOpen, Fixed(" can't be opened for Read/Write...")},
};

// A close that fails after saving means the new bytes may not be on disk, and a file changed
// by another program meanwhile, or one whose backup could not be made, is not written at all:
// saying "updated" then would report a failure as success.
constexpr FixedText kNotSavedReason = Fixed(" can't be written to disk...");

// The result line: the quoted path, then the reason.
void ReportFileFailure(FixedText reason) {
  ClosingMessage.length = 0;
  Text::AppendChar(ClosingMessage, '"');
  Text::Append(ClosingMessage, ToShortText(kProfilePath));
  Text::AppendChar(ClosingMessage, '"');
  Text::Append(ClosingMessage, ToShortText(reason));
}

}  // namespace

DataFile::OpenResult OpenProfile() {
  const DataFile::OpenResult opened = DataFile::OpenDataFile(ToShortText(kProfilePath), 0);
  for (const OpenFailure& failure : kOpenFailures) {
    if (failure.result == opened) ReportFileFailure(failure.reason);
  }
  return opened;
}

ProfileEnd CloseProfile(bool save, const SettingValues& settings) {
  // A file that another program changed since it was read is left as that program left it:
  // writing would change a file that no longer holds what was shown. Nor is one whose old
  // bytes could not be kept beside it: the player could not go back.
  ProfileEnd end = kProfileAborted;
  if (save) {
    end = DataFile::CheckDataFile() != 0 ? kProfileChanged
          : DataFile::KeepBackup() != 0  ? kProfileNoBackup
                                         : kProfileSaved;
  }
  if (end == kProfileSaved) {
    StoreSettings(settings);
    ClosingMessage = ToShortText(kSavedMessage);
  } else if (end == kProfileAborted) {
    ClosingMessage = ToShortText(kAbortedMessage);
  }
  if (DataFile::CloseDataFile() != 0 && end == kProfileSaved) end = kProfileNotOnDisk;
  if (end != kProfileSaved && end != kProfileAborted) ReportFileFailure(kNotSavedReason);
  return end;
}

}  // namespace Editor
