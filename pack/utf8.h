// UTF-8, read and written in one place: stored names are ISO 8859-1 in the pack and UTF-8
// everywhere else, and every name a person is shown, composed or stored passes through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace unzrp {

struct Utf8Sequence {
  char32_t point;
  std::size_t length;  // in bytes
};

// The strict UTF-8 sequence at the start of `text`: no overlong form, no surrogate, nothing
// above U+10FFFF. None when no valid sequence starts there, or `text` is empty.
std::optional<Utf8Sequence> ReadUtf8(std::string_view text);

// Appends the UTF-8 form of `point`, a code point of U+10FFFF or less.
void AppendUtf8(std::string& text, char32_t point);

}  // namespace unzrp
