/*
 * Walks the text one UTF-8 sequence at a time, copying printable ones and replacing control
 * characters and invalid bytes with hex escapes, so that byte 0x1B comes out as \x1b.
 */
#include "pack/shown_text.h"

#include <cstddef>

#include "pack/utf8.h"

namespace unzrp {
namespace {

void AppendEscaped(std::string& shown, unsigned char value) {
  constexpr std::string_view DIGITS = "0123456789abcdef";
  shown += "\\x";
  shown += DIGITS[value >> 4];
  shown += DIGITS[value & 0x0F];
}

}  // namespace

std::string ShownText(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::optional<Utf8Sequence> sequence = ReadUtf8(utf8);
    const std::size_t length = sequence ? sequence->length : 0;
    const auto lead = static_cast<unsigned char>(utf8.front());
    // Only one byte is dropped here, so after an invalid byte reading resumes at the very next one
    // and a valid sequence there is kept.
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      AppendEscaped(shown, lead);
      utf8.remove_prefix(1);
      continue;
    }
    if (lead == 0xC2 && static_cast<unsigned char>(utf8[1]) <= 0x9F) {
      // U+0080-U+009F are C2 80 to C2 9F: the second byte is the code point.
      AppendEscaped(shown, static_cast<unsigned char>(utf8[1]));
    } else {
      shown += utf8.substr(0, length);
    }
    utf8.remove_prefix(length);
  }
  return shown;
}

}  // namespace unzrp
