#include "zrp/name_composition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pack/utf8.h"

namespace unzrp::zrp {
namespace {

struct Composition {
  char32_t base;
  char32_t mark;
  char32_t composed;  // cppcheck-suppress unusedStructMember ; read through std::find_if
};

// Every ISO 8859-1 character whose canonical decomposition is a base letter and a combining
// mark, by mark: grave, acute, circumflex, tilde, diaeresis, ring above, cedilla.
constexpr std::array<Composition, 53> COMPOSITIONS{{
    {'A', 0x300, 0xC0}, {'E', 0x300, 0xC8}, {'I', 0x300, 0xCC}, {'O', 0x300, 0xD2},
    {'U', 0x300, 0xD9}, {'a', 0x300, 0xE0}, {'e', 0x300, 0xE8}, {'i', 0x300, 0xEC},
    {'o', 0x300, 0xF2}, {'u', 0x300, 0xF9},  //
    {'A', 0x301, 0xC1}, {'E', 0x301, 0xC9}, {'I', 0x301, 0xCD}, {'O', 0x301, 0xD3},
    {'U', 0x301, 0xDA}, {'Y', 0x301, 0xDD}, {'a', 0x301, 0xE1}, {'e', 0x301, 0xE9},
    {'i', 0x301, 0xED}, {'o', 0x301, 0xF3}, {'u', 0x301, 0xFA}, {'y', 0x301, 0xFD},  //
    {'A', 0x302, 0xC2}, {'E', 0x302, 0xCA}, {'I', 0x302, 0xCE}, {'O', 0x302, 0xD4},
    {'U', 0x302, 0xDB}, {'a', 0x302, 0xE2}, {'e', 0x302, 0xEA}, {'i', 0x302, 0xEE},
    {'o', 0x302, 0xF4}, {'u', 0x302, 0xFB},  //
    {'A', 0x303, 0xC3}, {'N', 0x303, 0xD1}, {'O', 0x303, 0xD5}, {'a', 0x303, 0xE3},
    {'n', 0x303, 0xF1}, {'o', 0x303, 0xF5},  //
    {'A', 0x308, 0xC4}, {'E', 0x308, 0xCB}, {'I', 0x308, 0xCF}, {'O', 0x308, 0xD6},
    {'U', 0x308, 0xDC}, {'a', 0x308, 0xE4}, {'e', 0x308, 0xEB}, {'i', 0x308, 0xEF},
    {'o', 0x308, 0xF6}, {'u', 0x308, 0xFC}, {'y', 0x308, 0xFF},  //
    {'A', 0x30A, 0xC5}, {'a', 0x30A, 0xE5},                      //
    {'C', 0x327, 0xC7}, {'c', 0x327, 0xE7},
}};

// The characters outside ISO 8859-1 whose canonical decomposition is one character that is in
// it, or one of the marks above: NFC puts that character in their place.
constexpr std::array<std::array<char32_t, 2>, 8> SINGLETONS{{
    {0x0340, 0x0300},  // COMBINING GRAVE TONE MARK
    {0x0341, 0x0301},  // COMBINING ACUTE TONE MARK
    {0x037E, ';'},     // GREEK QUESTION MARK
    {0x0387, 0xB7},    // GREEK ANO TELEIA
    {0x1FEF, '`'},     // GREEK VARIA
    {0x1FFD, 0xB4},    // GREEK OXIA
    {0x212A, 'K'},     // KELVIN SIGN
    {0x212B, 0xC5},    // ANGSTROM SIGN
}};

std::optional<std::vector<char32_t>> Decoded(std::string_view utf8) {
  std::vector<char32_t> text;
  while (!utf8.empty()) {
    const std::optional<Utf8Sequence> sequence = ReadUtf8(utf8);
    if (!sequence) return std::nullopt;
    text.push_back(sequence->point);
    utf8.remove_prefix(sequence->length);
  }
  return text;
}

}  // namespace

std::optional<std::string> ComposedName(std::string_view utf8) {
  const std::optional<std::vector<char32_t>> text = Decoded(utf8);
  if (!text) return std::nullopt;
  std::vector<char32_t> composed;
  for (char32_t point : *text) {
    const auto* const singleton = std::find_if(SINGLETONS.begin(), SINGLETONS.end(),
                                               [point](const auto& s) { return s[0] == point; });
    if (singleton != SINGLETONS.end()) point = (*singleton)[1];
    // A mark right after its base letter: a letter with two marks is never ISO 8859-1, so no
    // reordering of marks can give one, and a mark that stays is refused later.
    const auto* const pair =
        composed.empty()
            ? COMPOSITIONS.end()
            : std::find_if(COMPOSITIONS.begin(), COMPOSITIONS.end(), [&](const Composition& c) {
                return c.base == composed.back() && c.mark == point;
              });
    if (pair != COMPOSITIONS.end()) {
      composed.back() = pair->composed;
    } else {
      composed.push_back(point);
    }
  }
  std::string result;
  for (const char32_t point : composed) AppendUtf8(result, point);
  return result;
}

}  // namespace unzrp::zrp
