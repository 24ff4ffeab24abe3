#include "platform/shared/command_line/after_run.h"

#include "editor/save_record.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/command_line/open_record.h"
#include "platform/shared/pc/pc_model.h"

namespace AfterRun {
namespace {

// The status of a read that delivered no byte: the file ends before the record does.
constexpr uint8_t kStatusReadPastEnd = 100;

bool g_no_display = false;

void WriteFinalScreen() {
  uint8_t text[PcModel::kColumns];
  for (uint8_t row = 0; row < PcModel::FinalScreenRows(); ++row) {
    CommandLineHost::AddScreenLine(text, PcModel::FinalScreenLine(row, text));
  }
}

// The lines that the save file's open leaves: why it was not opened, why a read found no
// byte, which of two names was edited. `ended`: the run ended normally, not by a runtime error
// or the break.
void ReportOpen(bool ended, uint8_t status) {
  uint8_t length = 0;
  const uint8_t* path = OpenRecord::Path(length);
  const char* name = CommandLineHost::FullNameOf(path, length);
  if (*name == '\0') name = CommandLineHost::Words().save_file;
  const uint16_t error = OpenRecord::Error();
  if (error != 0) {
    if (ended) {
      Say(CommandLineHost::RefusalOf(error, name), name, CommandLineHost::ErrorWords(error));
    }
    return;
  }
  if (status == kStatusReadPastEnd) {
    const int64_t size = CommandLineHost::SizeOf(name);
    if (size >= 0 && size < Editor::kRecordEnd) {
      char digits[21];
      Say(Reason::kTooShort, name, DecimalOf(size, digits));
    }
    return;
  }
  if (OpenRecord::ChangedByOther()) Say(Reason::kChangedByOther, name, "");
  const uint16_t backup_error = OpenRecord::BackupError();
  if (backup_error != 0) {
    Say(Reason::kBackupFailed, name, CommandLineHost::ErrorWords(backup_error));
  }
  if (!ended) return;
  const char* twin = CommandLineHost::CaseTwinOf(name);
  if (twin != nullptr) Say(Reason::kCaseTwin, name, twin);
}

// The lines on standard error after the closing lines; `ended` and `status` as ReportOpen's.
void Reasons(bool ended, uint8_t status) {
  if (ended && !OpenRecord::Tried()) {
    const char* directory = CommandLineHost::CurrentDirectory();
    if (*directory != '\0') Say(Reason::kNotFound, directory, "");
  }
  if (OpenRecord::Tried()) ReportOpen(ended, status);
  const char* name = nullptr;
  const char* reason = nullptr;
  if (CommandLineHost::TakeStampLoss(name, reason)) Say(Reason::kStampLost, name, reason);
}

}  // namespace

void Report(uint8_t status) {
  if (status == 0 && !g_no_display) WriteFinalScreen();
  CommandLineHost::WriteClosingLines(g_no_display ? CommandLineHost::Stream::kError
                                                  : CommandLineHost::Stream::kOutput);
  Reasons(status == 0, status);
}

void ShowNoDisplay() { g_no_display = true; }

void ReportReasons() { Reasons(true, 0); }

void Say(Reason reason, const char* subject, const char* detail) {
  static char line[8192];
  if (!LineOf(reason, CommandLineHost::Words(), subject, detail, line, sizeof line)) return;
  const CommandLineHost::Stream stream = reason == Reason::kRestored
                                             ? CommandLineHost::Stream::kOutput
                                             : CommandLineHost::Stream::kError;
  CommandLineHost::Write(stream, line);
}

}  // namespace AfterRun
