// The settings commands answered on the host's streams and folders: the game's folder entered
// as for the form, the command run there, and after it the same reasons as after the form.
#include "editor/profile_session.h"
#include "platform/shared/command_line/after_run.h"
#include "platform/shared/command_line/answer.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/command_line/settings_commands.h"

namespace CommandLine {

int AnswerSettings(int argc, char** argv, const Habits& habits) {
  using CommandLineHost::Stream;
  SettingsCommands::Request request;
  if (!SettingsCommands::Parse(argc, argv, habits, request)) {
    CommandLineHost::Write(Stream::kError, SettingsCommands::StandardError().text);
    return kStatusUsage;
  }
  if (*request.game_directory != '\0') {
    const int refused = EnterGameFolder(request.game_directory, habits);
    if (refused >= 0) return refused;
  }
  // A failed read or write ends the program from within, as it ends the form: its lines then
  // go to standard error too.
  AfterRun::ShowNoDisplay();
  const char* path = CommandLineHost::FullNameOf(
      reinterpret_cast<const uint8_t*>(Editor::kProfilePath.chars), Editor::kProfilePath.length);
  if (*path == '\0') path = CommandLineHost::Words().save_file;
  int status = SettingsCommands::Run(request, path);
  const SettingsCommands::Output& answer = SettingsCommands::StandardOutput();
  if (answer.length > 0 && Show(Text{{answer.text}, 1}) == kStatusRefused) status = kStatusRefused;
  CommandLineHost::Write(Stream::kError, SettingsCommands::StandardError().text);
  AfterRun::ReportReasons();
  return status;
}

}  // namespace CommandLine
