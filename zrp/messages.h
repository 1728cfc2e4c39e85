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

}  // namespace unzrp::zrp
