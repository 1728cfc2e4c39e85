// The entries that NAME arguments select, for list, extract, remove and diff. A NAME selects the
// entry stored under it, with "/" and "\" alike: both separate folders when the entry is
// extracted, so SND/RAIN.RAW finds the entry stored as SND\RAIN.RAW. A NAME is also a pattern
// (zrp/name_pattern.h): SND/* selects every entry beneath SND, and a name that holds "[" is still
// found as it is stored.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp::zrp {

// A name with "/" for every "\": two names are the same entry's when these are equal.
std::string SeparatorBlind(std::string_view name);

// Whether an --exclude PATTERN takes the name: the whole of it, or a folder it lies in, so that
// excluding SND leaves out SND\RAIN.RAW too.
bool IsExcluded(const std::vector<std::string>& patterns, std::string_view name);

class NameSelection {
 public:
  // No NAME at all selects every entry.
  explicit NameSelection(const std::vector<std::string>& names);

  // Whether the stored name is selected; each NAME that selects it is then found.
  bool Selects(const std::string& stored);

  // The NAMEs that found no entry, each once, in byte order.
  std::vector<std::string> Missing() const;

 private:
  std::set<std::string> names_;
  std::set<std::string> found_;
};

}  // namespace unzrp::zrp
