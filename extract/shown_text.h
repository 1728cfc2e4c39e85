// Names and paths as a person is shown them: a control character never reaches a screen raw.
#pragma once

#include <string>
#include <string_view>

namespace unzrp {

// `text` (UTF-8) with each control character, C0 and C1 and DEL, written as \xNN (its code in
// two hex digits); everything else as it is.
std::string ShownText(std::string_view text);

}  // namespace unzrp
