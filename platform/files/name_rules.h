// Why the extraction never writes an entry whose name has this component, on this system: the
// rules of the file layer beneath the folder, told in words, for the command-line tool to check
// a pack with and to refuse names it would store.
#pragma once

#include <string>
#include <string_view>

namespace unzrp {

// Empty when the component may be written.
std::string ComponentRefusal(std::string_view component);

// Empty when the component may also name a folder on the way to the file, which may be made
// there. On Windows a folder whose name ends in a dot or a space can be made through the long
// form of its path but not opened, moved or deleted through a short one, as other programs open it.
std::string FolderComponentRefusal(std::string_view component);

}  // namespace unzrp
