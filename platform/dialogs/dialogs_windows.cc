// The system's own dialogs. They need COM initialised on this thread, which StartUp does.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <array>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/dialogs/dialogs.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

// A path as long as Windows allows (32767 characters) fits, with its terminating zero. That is
// more than the 260 characters of old, which a path chosen or typed today can pass.
constexpr DWORD PATH_CHARACTERS = 32768;

// The shortest path whose end a cut to 260 characters (MAX_PATH) may have taken off.
constexpr std::size_t CUT_PATH_CHARACTERS = MAX_PATH - 1;

struct ItemListFree {
  void operator()(ITEMIDLIST* items) const { ::CoTaskMemFree(items); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

struct ShellItemRelease {
  void operator()(IShellItem* item) const { item->Release(); }
};
using ShellItem = std::unique_ptr<IShellItem, ShellItemRelease>;

ShellItem ItemOf(PCIDLIST_ABSOLUTE items) {
  IShellItem* item = nullptr;
  if (FAILED(::SHCreateItemFromIDList(items, IID_PPV_ARGS(&item)))) return nullptr;
  return ShellItem(item);
}

// Two item lists for one file-system folder: the same list, or (for a path that no cut can have
// shortened) another route through the shell's namespace, such as This PC > Documents, to the
// folder of the same path.
bool SameFolder(PCIDLIST_ABSOLUTE chosen, PCIDLIST_ABSOLUTE parsed, std::size_t pathLength) {
  if (::ILIsEqual(chosen, parsed) != 0) return true;
  if (pathLength >= CUT_PATH_CHARACTERS) return false;
  const ShellItem one = ItemOf(chosen);
  const ShellItem other = ItemOf(parsed);
  int order = 1;
  return one && other &&
         SUCCEEDED(one->Compare(
             other.get(), SICHINT_CANONICAL | SICHINT_TEST_FILESYSPATH_IF_NOT_EQUAL, &order)) &&
         order == 0;
}

// The path of a chosen file-system folder, or empty. With a buffer of the longest path the call
// always succeeds for such a folder; the path is then parsed back and must give the folder
// again, so that a path the system has cut short (Wine cuts at 260 characters and reports
// success) never stands for the folder. Either failure ends the run as a Cancel does.
std::wstring FolderPath(PCIDLIST_ABSOLUTE chosen) {
  std::wstring path(PATH_CHARACTERS, L'\0');
  if (::SHGetPathFromIDListEx(chosen, path.data(), PATH_CHARACTERS, GPFIDL_DEFAULT) == 0) return {};
  path.resize(std::wcslen(path.c_str()));
  PIDLIST_ABSOLUTE parsed = nullptr;
  if (path.empty() || FAILED(::SHParseDisplayName(path.c_str(), nullptr, &parsed, 0, nullptr))) {
    return {};
  }
  const ItemList parsedItems(parsed);
  return SameFolder(chosen, parsed, path.size()) ? path : std::wstring();
}

// The run asks only for an existing file with no filter and no initial path, and the dialogs
// show exactly that: the other parameters are not used.
class WindowsDialogs final : public Dialogs {
 public:
  std::string RequestFile(const std::string& title, const std::string& /*filter*/, bool /*save*/,
                          const std::string& /*initialPath*/) override {
    const std::wstring wideTitle = WideFromUtf8(title);
    std::wstring path(PATH_CHARACTERS, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetActiveWindow();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = PATH_CHARACTERS;
    dialog.lpstrTitle = wideTitle.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (::GetOpenFileNameW(&dialog) == 0) return {};
    return Utf8FromWide(path.c_str());
  }

  std::string RequestDir(const std::string& title, const std::string& /*initialPath*/) override {
    const std::wstring wideTitle = WideFromUtf8(title);
    std::array<wchar_t, MAX_PATH> name{};  // the folder's display name alone, never its path
    BROWSEINFOW dialog{};
    dialog.hwndOwner = ::GetActiveWindow();
    dialog.pszDisplayName = name.data();
    dialog.lpszTitle = wideTitle.c_str();
    dialog.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    const ItemList chosen(::SHBrowseForFolderW(&dialog));
    if (!chosen) return {};
    return Utf8FromWide(FolderPath(chosen.get()));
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
