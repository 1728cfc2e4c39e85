#include "zrp/name_pattern.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "pack/utf8.h"

namespace unzrp::zrp {
namespace {

// The characters of UTF-8 text; a byte that begins no valid sequence is a character of its own,
// kept apart from every code point, so that any stored name can be matched.
std::vector<char32_t> Characters(std::string_view text) {
  constexpr char32_t STRAY_BYTE = 0x110000;
  std::vector<char32_t> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8Sequence> sequence = ReadUtf8(text.substr(i));
    if (!sequence) {
      characters.push_back(STRAY_BYTE + static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    characters.push_back(sequence->point == U'\\' ? U'/' : sequence->point);
    i += sequence->length;
  }
  return characters;
}

// A "[...]" set at `at`, which holds the "[": whether it takes `c`, and where the pattern goes on
// after it. None when no "]" closes it, and the "[" then stands for itself.
struct SetMatch {
  bool matches = false;
  std::size_t next = 0;
};

std::optional<SetMatch> MatchSet(char32_t c, const std::vector<char32_t>& pattern, std::size_t at) {
  std::size_t i = at + 1;
  const bool negated = i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^');
  if (negated) ++i;
  const std::size_t first = i;
  bool matches = false;
  // A "]" right at the start is one of the set.
  while (i < pattern.size() && (pattern[i] != U']' || i == first)) {
    const char32_t low = pattern[i];
    char32_t high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
      high = pattern[i + 2];
      i += 2;
    }
    matches = matches || (low <= c && c <= high);
    ++i;
  }
  if (i >= pattern.size()) return std::nullopt;
  return SetMatch{matches != negated, i + 1};
}

}  // namespace

bool IsNamePattern(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

NamePattern::NamePattern(std::string_view pattern) : pattern_(Characters(pattern)) {}

bool NamePattern::Matches(std::string_view nameText) const {
  const std::vector<char32_t>& pattern = pattern_;
  const std::vector<char32_t> name = Characters(nameText);
  std::size_t p = 0;
  std::size_t n = 0;
  // Where the last "*" stood and how much of the name it has taken: a mismatch after it lets it
  // take one character more, which is all the backtracking "*" ever needs.
  std::optional<std::size_t> star;
  std::size_t starTaken = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = ++p;
      starTaken = n;
      continue;
    }
    if (p < pattern.size()) {
      if (pattern[p] == U'[') {
        if (const std::optional<SetMatch> set = MatchSet(name[n], pattern, p)) {
          if (set->matches) {
            p = set->next;
            ++n;
            continue;
          }
        } else if (name[n] == U'[') {
          ++p;
          ++n;
          continue;
        }
      } else if (pattern[p] == U'?' || pattern[p] == name[n]) {
        ++p;
        ++n;
        continue;
      }
    }
    if (!star) return false;
    p = *star;
    n = ++starTaken;
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace unzrp::zrp
