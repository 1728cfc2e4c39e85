// Where an entry is written: the chosen folder, one "/", then the entry's name.
#pragma once

#include <string>

namespace unzrp {

// The folder is used as it stands; backslashes in the name separate folders as "/" does, so
// "SND\RAIN.RAW" lands in the subfolder SND.
std::string EntryPath(const std::string& folder, const std::string& name);

// True when the name, read that way, has a component that leads out of the folder (".."), so
// that the entry must not be written.
bool NameLeavesFolder(const std::string& name);

}  // namespace unzrp
