// The system's own dialogs. They need COM initialised on this thread, which StartUp does.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <array>

#include "platform/dialogs.h"
#include "platform/wide_text_windows.h"

namespace unzrp {
namespace {

// The run asks only for an existing file with no filter and no initial path, and the dialogs
// show exactly that: the other parameters are not used.
class WindowsDialogs final : public Dialogs {
 public:
  std::string RequestFile(const std::string& title, const std::string& /*filter*/, bool /*save*/,
                          const std::string& /*initialPath*/) override {
    const std::wstring wideTitle = WideFromUtf8(title);
    std::array<wchar_t, 260> path{};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetActiveWindow();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = wideTitle.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameW(&dialog) == 0) return {};
    return Utf8FromWide(path.data());
  }

  std::string RequestDir(const std::string& title, const std::string& /*initialPath*/) override {
    const std::wstring wideTitle = WideFromUtf8(title);
    std::array<wchar_t, MAX_PATH> name{};
    BROWSEINFOW dialog{};
    dialog.hwndOwner = ::GetActiveWindow();
    dialog.pszDisplayName = name.data();
    dialog.lpszTitle = wideTitle.c_str();
    dialog.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    const PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&dialog);
    if (chosen == nullptr) return {};
    std::array<wchar_t, MAX_PATH> path{};
    const bool found = ::SHGetPathFromIDListW(chosen, path.data()) != 0;
    ::CoTaskMemFree(chosen);
    return found ? Utf8FromWide(path.data()) : std::string();
  }

  // Started from Explorer, the program is alone in a console window that closes as it ends, so
  // the message on standard error is gone before it can be read. Started from a console, the
  // shell shares it, and the message stays there.
  void ShowFailure(const std::string& message) override {
    std::array<DWORD, 2> processes{};
    if (::GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) != 1) {
      return;
    }
    ::MessageBoxW(::GetActiveWindow(), WideFromUtf8(message).c_str(), L"unzrp",
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
};

}  // namespace

std::unique_ptr<Dialogs> OpenDialogs(const std::string& /*startFolder*/) {
  return std::make_unique<WindowsDialogs>();
}

}  // namespace unzrp
