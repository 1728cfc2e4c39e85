// UTF-8, the program's text, to and from UTF-16, the text of every Windows call. A pack name
// decoded from ISO 8859-1 comes out with each byte as the UTF-16 code unit of the same value.
#pragma once

#include <string>
#include <string_view>

namespace unzrp {

// Text that is not valid UTF-8 (or UTF-16) comes back with U+FFFD in place of the bad part.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace unzrp
