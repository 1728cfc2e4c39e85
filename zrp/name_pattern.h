// NAME patterns, as list, extract, remove and diff take them, the same on every system (Windows
// runs no shell that expands them): "*" stands for any run of characters, folder separators
// included, so SND/* finds every entry beneath SND; "?" for one character; "[...]" for one
// character of a set, with ranges such as A-Z, and "!" or "^" first for any character not in it.
// "/" and "\" are the same character wherever they stand, as they are when an entry is
// extracted. Characters are UTF-8 and compared as stored, case included. There is no escape
// character, since "\" separates folders: "[*]" stands for a "*" itself.
#pragma once

#include <string_view>
#include <vector>

namespace unzrp::zrp {

// Whether the text holds "*", "?" or "[": otherwise it stands for one name alone.
bool IsNamePattern(std::string_view text);

class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);

  bool Matches(std::string_view name) const;

 private:
  std::vector<char32_t> pattern_;  // its characters, each backslash as "/"
};

}  // namespace unzrp::zrp
