#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/dialogs/console_dialogs.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/gtk_dialogs.h"

namespace unzrp {
namespace {
namespace fs = std::filesystem;

bool DisplayIsNamed() {
  return std::ranges::any_of(std::array{"DISPLAY", "WAYLAND_DISPLAY"}, [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  });
}

// The module's C table as Dialogs. Each answer is copied into the program's own string at once
// and the module's text handed back to the module.
class GtkDialogs final : public Dialogs {
 public:
  GtkDialogs(const UnzrpGtkDialogs& module, std::string startFolder)
      : module_(module), startFolder_(std::move(startFolder)) {}

  // Filters are not offered: every caller lists every file.
  std::string RequestFile(const std::string& title, const std::string& /*filter*/, bool save,
                          const std::string& initialPath) override {
    return Choose(save ? UNZRP_GTK_SAVE_FILE : UNZRP_GTK_OPEN_FILE, title, initialPath);
  }

  std::string RequestDir(const std::string& title, const std::string& initialPath) override {
    return Choose(UNZRP_GTK_SELECT_FOLDER, title, initialPath);
  }

  void ShowFailure(const FailureView& failure) override {
    CloseProgress();
    const UnzrpGtkFailure shown{.text = failure.text.c_str(), .folder = failure.folder.c_str()};
    module_.showFailure(&shown);
  }

  bool ShowsRunWindows() const override { return true; }

  void ShowProgress(const ProgressView& progress) override {
    const UnzrpGtkProgress shown{.pack = progress.pack.c_str(),
                                 .folder = progress.folder.c_str(),
                                 .entry = progress.entry.c_str(),
                                 .position = progress.position.c_str(),
                                 .fraction = progress.fraction};
    if (progress_ == nullptr) progress_ = module_.openProgress();
    module_.showProgress(progress_, &shown);
  }

  void CloseProgress() override {
    if (progress_ == nullptr) return;
    module_.closeProgress(progress_);
    progress_ = nullptr;
  }

  SummaryAnswer ShowSummary(const SummaryView& summary) override {
    CloseProgress();
    const UnzrpGtkSummary shown{.text = summary.text.c_str(),
                                .folder = summary.folder.c_str(),
                                .offersFolders = summary.offersFolders ? 1 : 0};
    return module_.showSummary(&shown) == UNZRP_GTK_MAKE_FOLDERS ? SummaryAnswer::MAKE_FOLDERS
                                                                 : SummaryAnswer::CLOSE;
  }

 private:
  std::string Choose(UnzrpGtkChooserKind kind, const std::string& title,
                     const std::string& initialPath) {
    const UnzrpGtkChooser asked{.kind = kind,
                                .title = title.c_str(),
                                .startFolder = startFolder_.c_str(),
                                .initialPath = initialPath.c_str()};
    const auto freeText = [this](char* text) { module_.freeText(text); };
    const std::unique_ptr<char, decltype(freeText)> chosen(module_.choose(&asked), freeText);
    return chosen != nullptr ? std::string(chosen.get()) : std::string();
  }

  const UnzrpGtkDialogs& module_;
  std::string startFolder_;
  UnzrpGtkProgressWindow* progress_ = nullptr;
};

// The GTK dialogs, or null when they cannot be had: no module, no GTK installed, a module of
// another version, or a display that GTK cannot open. The module sits beside the program in the
// build tree and in UNZRP_MODULE_FROM_BIN (relative to the program's folder) once installed.
std::unique_ptr<Dialogs> OpenGtkDialogs(const std::string& startFolder) {
  std::error_code error;
  const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return nullptr;
  for (const fs::path& folder : {programFolder, programFolder / UNZRP_MODULE_FROM_BIN}) {
    // Never closed: GTK cannot be unloaded once started, and its code backs the dialogs.
    void* module = ::dlopen((folder / UNZRP_GTK_MODULE_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) continue;
    const auto open =
        reinterpret_cast<decltype(&UnzrpGtkDialogsOpen)>(::dlsym(module, UNZRP_GTK_OPEN_SYMBOL));
    const UnzrpGtkDialogs* table = open != nullptr ? open(UNZRP_GTK_DIALOGS_VERSION) : nullptr;
    if (table == nullptr) return nullptr;
    return std::make_unique<GtkDialogs>(*table, startFolder);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Dialogs> OpenDialogs(const std::string& startFolder) {
  if (DisplayIsNamed()) {
    if (auto dialogs = OpenGtkDialogs(startFolder)) return dialogs;
  }
  return std::make_unique<ConsoleDialogs>(startFolder);
}

}  // namespace unzrp
