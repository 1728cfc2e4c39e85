/*
 * Decodes and encodes one code point at a time. ReadUtf8 lets the lead byte fix the length and the
 * range of the second byte, which rules out overlong forms, surrogates and values that are too
 * large before any bits are combined. AppendUtf8 does not check its argument.
 */
#include "pack/utf8.h"

#include <array>
#include <cstdint>

namespace unzrp {

std::optional<Utf8Sequence> ReadUtf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return Utf8Sequence{lead, 1};
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the range of the second byte, which the lead narrows
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    return std::nullopt;
  }
  // The size test comes first, so byte(1) is read only when it exists.
  if (text.size() < length || byte(1) < low || byte(1) > high) return std::nullopt;
  // The mask drops the lead's length bits: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
  // 0xE9.
  char32_t point = lead & (0xFFU >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return std::nullopt;
    point = (point << 6U) | (byte(i) & 0x3FU);
  }
  return Utf8Sequence{point, length};
}

void AppendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
    return;
  }
  const std::size_t length = point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
  // Indexed by sequence length; entries 0 and 1 only pad the table.
  constexpr std::array<std::uint8_t, 5> LEAD{0, 0, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(LEAD.at(length) | (point >> (6 * (length - 1))));
  // k runs from length - 2 down to 0, so the highest six bits go out first.
  for (std::size_t k = length - 1; k-- > 0;) {
    text += static_cast<char>(0x80U | ((point >> (6 * k)) & 0x3FU));
  }
}

}  // namespace unzrp
