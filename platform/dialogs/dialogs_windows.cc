// The system's own dialogs. They need COM initialised on this thread, which StartUp does.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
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

// Started from Explorer, the program is alone in a console window that closes as it ends, so
// what it wrote there is gone before it can be read. Started from a console, the shell shares
// it, and what was written stays there.
bool ConsoleIsOwn() {
  std::array<DWORD, 2> processes{};
  return ::GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

constexpr int OPEN_FOLDER = 100;

// As Explorer opens a folder that is double-clicked.
void OpenFolder(const std::wstring& folder) {
  const auto opened = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (opened <= 32) {
    ::MessageBoxW(nullptr, L"The folder cannot be opened.", L"unzrp", MB_OK | MB_ICONERROR);
  }
}

// Opening the folder leaves the summary on screen, to be read beside it.
HRESULT CALLBACK SummaryEvent(HWND /*window*/, UINT event, WPARAM button, LPARAM /*unused*/,
                              LONG_PTR folder) {
  if (event != TDN_BUTTON_CLICKED || button != OPEN_FOLDER) return S_OK;
  OpenFolder(*reinterpret_cast<const std::wstring*>(folder));
  return S_FALSE;
}

// The task dialog is in version 6 of the common controls alone, which a program without a
// manifest asking for it does not get on Windows: there, a message box asks instead.
void ShowSummaryDialog(const std::wstring& text, const std::wstring& folder) {
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  const auto taskDialog = reinterpret_cast<decltype(&::TaskDialogIndirect)>(
      controls != nullptr
          ? reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect"))
          : nullptr);
  if (taskDialog == nullptr) {
    const std::wstring asked = text + L"\n\nOpen the folder?";
    if (::MessageBoxW(nullptr, asked.c_str(), L"unzrp",
                      MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND) == IDYES) {
      OpenFolder(folder);
    }
    return;
  }
  const std::array<TASKDIALOG_BUTTON, 1> buttons{{{OPEN_FOLDER, L"&Open Folder"}}};
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  dialog.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  dialog.pszWindowTitle = L"unzrp";
  dialog.pszMainIcon = TD_WARNING_ICON;
  dialog.pszContent = text.c_str();
  dialog.cButtons = static_cast<UINT>(buttons.size());
  dialog.pButtons = buttons.data();
  dialog.nDefaultButton = IDCLOSE;
  dialog.pfCallback = SummaryEvent;
  dialog.lpCallbackData = reinterpret_cast<LONG_PTR>(&folder);
  taskDialog(&dialog, nullptr, nullptr, nullptr);
}

// There is no way back once writing has begun: the window of progress has no button, and does
// not close when asked to.
LRESULT CALLBACK ProgressEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return 0;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// What waits for this thread's windows, handled now: the run's own loop is their message loop.
void HandleMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// A small window with two lines of text and a bar, in the system's font for messages.
class ProgressWindow {
 public:
  ProgressWindow() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = ProgressEvent;
    kind.hInstance = instance;
    kind.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = CLASS_NAME;
    ::RegisterClassExW(&kind);  // fails harmlessly when an earlier window registered it

    constexpr DWORD STYLE = WS_OVERLAPPED | WS_CAPTION;
    RECT frame{0, 0, WIDTH, HEIGHT};
    ::AdjustWindowRectEx(&frame, STYLE, FALSE, WS_EX_TOPMOST);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    window_ = ::CreateWindowExW(WS_EX_TOPMOST, CLASS_NAME, L"unzrp", STYLE,
                                (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                nullptr, nullptr, instance, nullptr);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0) {
      font_ = ::CreateFontIndirectW(&metrics.lfMessageFont);
    }
    entry_ = AddChild(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, MARGIN);
    position_ = AddChild(L"STATIC", SS_LEFT | SS_NOPREFIX, MARGIN + LINE);
    bar_ = AddChild(PROGRESS_CLASSW, 0, MARGIN + 2 * LINE + MARGIN / 2);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, BAR_STEPS);
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
  }
  ~ProgressWindow() {
    ::DestroyWindow(window_);
    if (font_ != nullptr) ::DeleteObject(font_);
    HandleMessages();
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Show(const ProgressView& progress) {
    ::SetWindowTextW(entry_, WideFromUtf8(progress.entry).c_str());
    ::SetWindowTextW(position_, WideFromUtf8(progress.position).c_str());
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(progress.fraction * BAR_STEPS), 0);
    HandleMessages();
  }

 private:
  static constexpr const wchar_t* CLASS_NAME = L"unzrp progress";
  static constexpr int WIDTH = 420;
  static constexpr int MARGIN = 12;
  static constexpr int LINE = 22;
  static constexpr int HEIGHT = 2 * MARGIN + 3 * LINE;
  static constexpr int BAR_STEPS = 1000;

  HWND AddChild(const wchar_t* kind, DWORD style, int top) {
    HWND child = ::CreateWindowExW(0, kind, L"", WS_CHILD | WS_VISIBLE | style, MARGIN, top,
                                   WIDTH - 2 * MARGIN, LINE - 4, window_, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (font_ != nullptr) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  }

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND entry_ = nullptr;
  HWND position_ = nullptr;
  HWND bar_ = nullptr;
};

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

  // The message on standard error is lost with a console of the program's own.
  void ShowFailure(const std::string& message) override {
    CloseProgress();
    if (!ConsoleIsOwn()) return;
    ::MessageBoxW(::GetActiveWindow(), WideFromUtf8(message).c_str(), L"unzrp",
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }

  // In a console of its own the program is as on a desktop: nothing in it outlasts the run.
  bool ShowsRunWindows() const override { return ConsoleIsOwn(); }

  void ShowProgress(const ProgressView& progress) override {
    if (!progress_) progress_ = std::make_unique<ProgressWindow>();
    progress_->Show(progress);
  }

  void CloseProgress() override { progress_.reset(); }

  void ShowSummary(const SummaryView& summary) override {
    CloseProgress();
    ShowSummaryDialog(WideFromUtf8(summary.text), WideFromUtf8(summary.folder));
  }

 private:
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace

std::unique_ptr<Dialogs> OpenDialogs(const std::string& /*startFolder*/) {
  return std::make_unique<WindowsDialogs>();
}

}  // namespace unzrp
