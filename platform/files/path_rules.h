// Which components of an entry's name the file system must never be handed: those that would
// lead out of the chosen folder.
#pragma once

#include <string_view>

namespace unzrp {

bool ComponentLeavesFolder(std::string_view component);

}  // namespace unzrp
