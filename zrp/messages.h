// zrp's words on its two streams: requested output on standard output, and every problem on
// standard error as "zrp: FILE: reason", each a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace unzrp::zrp {

void Print(std::string_view text);
void Complain(std::string_view file, std::string_view reason);

// A stored name as a message shows it: in double quotes, as stored.
std::string Quoted(std::string_view name);

// A path beneath `folder` as a message shows it, with the system's own separator ("\" on
// Windows) where one is added; `relative` has "/" between its components.
std::string PathInFolder(const std::string& folder, std::string relative);

}  // namespace unzrp::zrp
