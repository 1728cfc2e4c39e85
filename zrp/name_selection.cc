/*
 * Tests stored names against NAME and --exclude arguments, by equality with the separators folded
 * and by pattern. NameSelection gathers its state as it goes: Selects adds to found_, and Missing
 * subtracts that from names_, so Missing is meaningful only once all entries have been offered.
 */
#include "zrp/name_selection.h"

#include <algorithm>

#include "zrp/name_pattern.h"

namespace unzrp::zrp {

std::string SeparatorBlind(std::string_view name) {
  std::string blind(name);
  std::replace(blind.begin(), blind.end(), '\\', '/');
  return blind;
}

bool IsExcluded(const std::vector<std::string>& patterns, std::string_view name) {
  const std::string blind = SeparatorBlind(name);
  const auto taken = [&patterns](const std::string& text) {
    return std::any_of(patterns.begin(), patterns.end(), [&text](const std::string& pattern) {
      // Equality is tried too, since as a pattern A[1].RAW takes A1.RAW but not the name A[1].RAW.
      return SeparatorBlind(pattern) == text || NamePattern(pattern).Matches(text);
    });
  };
  // For SND/FX/A.RAW this tries SND, then SND/FX; the whole name comes last.
  for (std::size_t end = blind.find('/'); end != std::string::npos;
       end = blind.find('/', end + 1)) {
    if (taken(blind.substr(0, end))) return true;
  }
  return taken(blind);
}

NameSelection::NameSelection(const std::vector<std::string>& names)
    : names_(names.begin(), names.end()) {}

bool NameSelection::Selects(const std::string& stored) {
  if (names_.empty()) return true;
  const std::string blind = SeparatorBlind(stored);
  bool selected = false;
  // No early exit: a later NAME that also fits must reach found_.
  for (const std::string& name : names_) {
    if (SeparatorBlind(name) == blind || NamePattern(name).Matches(stored)) {
      found_.insert(name);
      selected = true;
    }
  }
  return selected;
}

std::vector<std::string> NameSelection::Missing() const {
  std::vector<std::string> missing;
  std::set_difference(names_.begin(), names_.end(), found_.begin(), found_.end(),
                      std::back_inserter(missing));
  return missing;
}

}  // namespace unzrp::zrp
