#include "platform/path_rules.h"

namespace unzrp {

// Windows drops the dots and spaces at the end of a component, so "..", ".. " and "..." all
// reach the parent folder; only "." is harmless. A colon names a stream of another file ("a:b")
// or a drive ("C:x"), never a file of its own.
bool ComponentLeavesFolder(std::string_view component) {
  if (component.find(':') != std::string_view::npos) return true;
  if (component.empty() || component == ".") return false;
  return component.find_first_not_of(". ") == std::string_view::npos;
}

}  // namespace unzrp
