#include "platform/files/name_rules.h"

#include "platform/files/path_rules.h"
#include "platform/files/path_rules_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {

// The narrower rules first, so that the words say which one it is.
std::string ComponentRefusal(std::string_view component) {
  const std::wstring wide = WideFromUtf8(component);
  if (NamesDevice(wide)) return "names a device";
  if (component.find(':') == std::string_view::npos && HoldsReservedCharacter(wide)) {
    return "holds a character no Windows file name may hold";
  }
  if (ComponentLeavesFolder(component)) return "leads out of the folder";
  return {};
}

// "." counts for nothing; one made only of dots and spaces leads out, by the rule above.
std::string FolderComponentRefusal(std::string_view component) {
  if (component.empty() || component == ".") return {};
  if (component.back() == '.' || component.back() == ' ') {
    return "ends in a dot or a space, which Windows drops";
  }
  return {};
}

}  // namespace unzrp
