// bmedit --restore: the backup put back in place of the save file, in the current directory
// (the game's folder, once the command line has entered it).
#pragma once

namespace Restore {

// Opens the save file as a save does (its lock and its checks), puts the backup back and
// says so; the exit status: 0 when put back, 1 when the save file or the disk refused,
// 2 when there is no backup.
int Run();

}  // namespace Restore
