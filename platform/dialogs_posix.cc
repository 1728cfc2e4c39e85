#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/console_dialogs.h"
#include "platform/dialogs.h"
#include "platform/gtk_dialogs.h"

namespace unzrp {
namespace {
namespace fs = std::filesystem;

bool DisplayIsNamed() {
  return std::ranges::any_of(std::array{"DISPLAY", "WAYLAND_DISPLAY"}, [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  });
}

// The GTK dialogs, or null when they cannot be had: no module, no GTK installed, or a display
// that GTK cannot open. The module sits beside the program in the build tree and in
// UNZRP_MODULE_FROM_BIN (relative to the program's folder) once installed.
std::unique_ptr<Dialogs> OpenGtkDialogs() {
  std::error_code error;
  const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return nullptr;
  for (const fs::path& folder : {programFolder, programFolder / UNZRP_MODULE_FROM_BIN}) {
    // Never closed: GTK cannot be unloaded once started, and its code backs the dialogs.
    void* module = ::dlopen((folder / GTK_MODULE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    const auto open = reinterpret_cast<OpenGtkDialogsFunction>(::dlsym(module, GTK_FACTORY_SYMBOL));
    return std::unique_ptr<Dialogs>(open != nullptr ? open() : nullptr);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Dialogs> OpenDialogs(const std::string& startFolder) {
  if (DisplayIsNamed()) {
    if (auto dialogs = OpenGtkDialogs()) return dialogs;
  }
  return std::make_unique<ConsoleDialogs>(startFolder);
}

}  // namespace unzrp
