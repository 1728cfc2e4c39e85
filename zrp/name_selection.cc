#include "zrp/name_selection.h"

#include <algorithm>

namespace unzrp::zrp {

std::string SeparatorBlind(std::string_view name) {
  std::string blind(name);
  std::replace(blind.begin(), blind.end(), '\\', '/');
  return blind;
}

NameSelection::NameSelection(const std::vector<std::string>& names)
    : names_(names.begin(), names.end()) {
  for (const std::string& name : names_) wanted_.insert(SeparatorBlind(name));
}

bool NameSelection::Selects(const std::string& stored) {
  std::string blind = SeparatorBlind(stored);
  if (!wanted_.contains(blind)) return false;
  found_.insert(std::move(blind));
  return true;
}

std::vector<std::string> NameSelection::Missing() const {
  std::vector<std::string> missing;
  std::copy_if(names_.begin(), names_.end(), std::back_inserter(missing),
               [this](const std::string& name) { return !found_.contains(SeparatorBlind(name)); });
  return missing;
}

}  // namespace unzrp::zrp
