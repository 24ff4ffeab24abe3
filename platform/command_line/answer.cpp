#include "platform/command_line/answer.h"

#include "platform/command_line/host.h"

namespace CommandLine {
namespace {

using CommandLineHost::Stream;

bool WriteText(Stream stream, const Text& text) {
  for (size_t piece = 0; piece < text.count; ++piece) {
    if (!CommandLineHost::Write(stream, text.pieces[piece])) return false;
  }
  return true;
}

// The help or the version on standard output; a failed write (a full disk, a closed pipe)
// is reported, not taken for success.
int Show(const Text& text) {
  if (!WriteText(Stream::kOutput, text)) {
    WriteText(Stream::kError, WriteFailure(CommandLineHost::LastFailure()));
    return kStatusRefused;
  }
  return kStatusShown;
}

}  // namespace

int Answer(int argc, char** argv, const Habits& habits, const HelpTexts& help_texts) {
  const Parsed parsed = Parse(argc, argv, habits, help_texts);
  switch (parsed.outcome) {
    case Outcome::kShowHelp:
    case Outcome::kShowVersion:
      return Show(parsed.text);
    case Outcome::kUsageError:
      WriteText(Stream::kError, parsed.text);
      return kStatusUsage;
    case Outcome::kRun:
      break;
  }
  if (*parsed.game_directory != '\0' && !CommandLineHost::EnterDirectory(parsed.game_directory)) {
    WriteText(Stream::kError, EnterFailure(parsed.game_directory, CommandLineHost::LastFailure()));
    return kStatusUsage;
  }
  return -1;
}

}  // namespace CommandLine
