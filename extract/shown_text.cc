#include "extract/shown_text.h"

#include <cstddef>

namespace unzrp {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`: no overlong form, no
// surrogate, nothing above U+10FFFF. 0 when none starts there.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, which the lead narrows
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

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
    const std::size_t length = SequenceLength(utf8);
    const auto lead = static_cast<unsigned char>(utf8.front());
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
