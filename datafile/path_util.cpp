#include "datafile/path_util.h"

#include "datafile/fatal_io.h"
#include "platform/platform.h"

namespace PathUtil {
namespace {

constexpr uint8_t kBackslash = 0x5C;
constexpr uint16_t kSiteReturnToDirectory = 0x0011;

}  // namespace

void SplitPath(ShortText path, ShortText& directory, ShortText& name) {
  name = path;
  uint8_t position = path.length;  // counted from 1
  while (position >= 1 && path.chars[position - 1] != kBackslash) --position;
  // Without a backslash the directory part stays as the caller had it.
  if (position == 0) return;
  directory.length = 0;
  for (uint8_t i = 0; i < position; ++i) Text::AppendChar(directory, path.chars[i]);
  if (directory.length > 1) --directory.length;
  name.length = 0;
  for (uint8_t i = position; i < path.length; ++i) Text::AppendChar(name, path.chars[i]);
}

uint8_t LocateFile(ShortText path) {
  Platform::DirectoryMark mark;
  Platform::RememberDirectory(mark);
  ShortText directory{};
  ShortText name{};
  SplitPath(path, directory, name);
  // A directory that cannot be entered hides the file; nothing was changed to go back from.
  if (Platform::ChangeDirectory(directory.chars, directory.length) != 0) return 0;
  uint16_t attributes = 0;
  constexpr uint16_t kNotAFile = Platform::kAttributeDirectory | Platform::kAttributeVolumeLabel;
  const bool found = Platform::GetFileAttributes(name.chars, name.length, attributes) == 0 &&
                     (attributes & kNotAFile) == 0;
  const uint16_t error = Platform::ReturnToDirectory(mark);
  if (error != 0) {
    DataFile::FatalIoStop(error, CodeLocation{CodeModule::kPathUtil, kSiteReturnToDirectory});
  }
  return found ? 1 : 0;
}

}  // namespace PathUtil
