// The entries that NAME arguments select, for extract and remove. A NAME matches a stored name
// with "/" and "\" alike: both separate folders when the entry is extracted, so SND/RAIN.RAW
// finds the entry stored as SND\RAIN.RAW.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp::zrp {

// A name with "/" for every "\": two names are the same entry's when these are equal.
std::string SeparatorBlind(std::string_view name);

class NameSelection {
 public:
  explicit NameSelection(const std::vector<std::string>& names);

  // Whether the stored name is one of the NAMEs; that NAME is then found.
  bool Selects(const std::string& stored);

  // The NAMEs that found no entry, each once, in byte order.
  std::vector<std::string> Missing() const;

 private:
  std::set<std::string> names_;
  std::set<std::string> wanted_;  // SeparatorBlind
  std::set<std::string> found_;   // SeparatorBlind
};

}  // namespace unzrp::zrp
