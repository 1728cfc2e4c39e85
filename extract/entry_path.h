// Where an entry is written: beneath the chosen folder, at the entry's name.
#pragma once

#include <string>

namespace unzrp {

// The name as a path beneath the folder: backslashes separate folders as "/" does, so
// "SND\RAIN.RAW" lands in the subfolder SND. The folder, one "/" and this path give the file's
// full path; a leading "/" in the name adds nothing to it.
std::string EntryPath(const std::string& name);

// True when the name, read that way, has a component that leads out of the folder (".."), so
// that the entry must not be written.
bool NameLeavesFolder(const std::string& name);

}  // namespace unzrp
