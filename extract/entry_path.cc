/*
 * Reads an entry's name as a path with "/" separators, and tests it component by component,
 * stopping at the first one that leads out of the folder.
 */
#include "extract/entry_path.h"

#include <algorithm>
#include <string_view>

#include "platform/files/path_rules.h"

namespace unzrp {
namespace {

std::string WithForwardSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

std::string EntryPath(const std::string& name) { return WithForwardSlashes(name); }

bool NameLeavesFolder(const std::string& name) {
  const std::string path = WithForwardSlashes(name);
  std::string_view rest = path;
  for (;;) {
    const std::size_t slash = rest.find('/');
    // At the last component slash is npos, and substr takes all that is left.
    if (ComponentLeavesFolder(rest.substr(0, slash))) return true;
    if (slash == std::string_view::npos) return false;
    rest.remove_prefix(slash + 1);
  }
}

}  // namespace unzrp
