#include "platform/files/name_rules.h"

#include "platform/files/path_rules.h"

namespace unzrp {

std::string ComponentRefusal(std::string_view component) {
  return ComponentLeavesFolder(component) ? "leads out of the folder" : "";
}

std::string FolderComponentRefusal(std::string_view /*component*/) { return {}; }

}  // namespace unzrp
