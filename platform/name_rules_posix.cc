/*
 * Refuses a component only for leaving the folder; empty means accepted.
 */
#include "platform/name_rules.h"

#include "platform/path_rules.h"

namespace unzrp {

std::string ComponentRefusal(std::string_view component) {
  return ComponentLeavesFolder(component) ? "leads out of the folder" : "";
}

}  // namespace unzrp
