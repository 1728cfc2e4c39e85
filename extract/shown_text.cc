/*
 * Copies text byte by byte, writing control characters as escapes: a line feed becomes the four
 * characters \x0A.
 */
#include "extract/shown_text.h"

#include <array>
#include <cstdio>

namespace unzrp {
namespace {

std::string Escaped(unsigned code) {
  // Room for four characters and the closing null; codes here stay below 0x100.
  std::array<char, 5> text{};
  std::snprintf(text.data(), text.size(), "\\x%02X", code);
  return text.data();
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      shown += Escaped(byte);
    } else if (const unsigned next =
                   i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
               byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      // U+0080 to U+009F, two bytes in UTF-8
      shown += Escaped(next);
      // Skips the pair's second byte, so C2 85 gives \x85 once.
      ++i;
    } else {
      // A 0xC2 that ends the text sees 0 as next and is kept.
      shown += text[i];
    }
  }
  return shown;
}

}  // namespace unzrp
