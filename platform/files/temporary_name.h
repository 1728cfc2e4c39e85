// The name of the temporary file that a file is written to before it takes the target's place:
// hidden, beside the target, telling which target it is for, and short enough for any file
// system whatever the target's name (255 bytes or UTF-16 units is the usual limit).
#pragma once

#include <cstdint>
#include <string>

namespace unzrp {

// ".NAME.NUMBER.tmp", with NAME the target's name (UTF-8) cut to its first 200 bytes, never
// inside a character.
std::string TemporaryName(const std::string& target, std::uint32_t number);

}  // namespace unzrp
