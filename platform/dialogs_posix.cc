#include "platform/console_dialogs.h"
#include "platform/dialogs.h"

namespace unzrp {

std::unique_ptr<Dialogs> OpenDialogs(const std::string& startFolder) {
  return std::make_unique<ConsoleDialogs>(startFolder);
}

}  // namespace unzrp
