/*
 * Only the exact component ".." leaves the folder; "..." is an ordinary name.
 */
#include "platform/files/path_rules.h"

namespace unzrp {

bool ComponentLeavesFolder(std::string_view component) { return component == ".."; }

}  // namespace unzrp
