// Text as a person is shown it, on a terminal or in a dialog: a name or a path can hold any byte,
// and one that reached a terminal raw could clear it, set its title or forge a line of output.
#pragma once

#include <string>
#include <string_view>

namespace unzrp {

// Each control character (U+0000-U+001F, U+007F, U+0080-U+009F) becomes "\xNN", its code point
// in two lower-case hex digits, and each byte that is not part of valid UTF-8 "\xNN" of that
// byte. Everything else stays as it is, a backslash too: stored names separate folders with it.
// The result is valid UTF-8 without a control character, and shows as itself.
std::string ShownText(std::string_view utf8);

}  // namespace unzrp
