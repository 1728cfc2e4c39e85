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
#include <vector>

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
void OpenFolder(HWND owner, const std::wstring& folder) {
  const auto opened = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (opened <= 32) {
    ::MessageBoxW(owner, L"The folder cannot be opened.", L"unzrp", MB_OK | MB_ICONERROR);
  }
}

constexpr int MAKE_FOLDERS = 101;

// Opening the folder leaves the window on screen, to be read beside it.
HRESULT CALLBACK EndingEvent(HWND window, UINT event, WPARAM button, LPARAM /*unused*/,
                             LONG_PTR folder) {
  if (event != TDN_BUTTON_CLICKED || button != OPEN_FOLDER) return S_OK;
  OpenFolder(window, *reinterpret_cast<const std::wstring*>(folder));
  return S_FALSE;
}

// Past this many lines, the rest of a text waits in the window's expanded part, so that the
// window fits a screen of 1024 x 768 however many entries it lists.
constexpr std::size_t SHOWN_LINES = 16;

// Every ending the user is told of, a failure or a summary, in one window titled "unzrp": its
// icon, its text, a button that opens `folder` where one is given, one that makes the missing
// folders where `offersFolders`, and Close, which Return and Escape take. Returns the button
// that closed it. The task dialog is in version 6 of the common controls alone, which a program
// without a manifest asking for it does not get on Windows: there, a message box tells instead.
int ShowEndingDialog(HWND owner, PCWSTR icon, const std::wstring& text, const std::wstring& folder,
                     bool offersFolders) {
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  const auto taskDialog = reinterpret_cast<decltype(&::TaskDialogIndirect)>(
      controls != nullptr
          ? reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect"))
          : nullptr);
  if (taskDialog == nullptr) {
    const UINT kind = icon == TD_ERROR_ICON ? MB_ICONERROR : MB_ICONWARNING;
    if (folder.empty()) {
      ::MessageBoxW(owner, text.c_str(), L"unzrp", MB_OK | kind | MB_SETFOREGROUND);
    } else if (::MessageBoxW(owner, (text + L"\n\nOpen the folder?").c_str(), L"unzrp",
                             MB_YESNO | kind | MB_SETFOREGROUND) == IDYES) {
      OpenFolder(owner, folder);
    }
    return IDCLOSE;
  }
  std::size_t cut = 0;
  for (std::size_t line = 0; line < SHOWN_LINES && cut != std::wstring::npos; ++line) {
    cut = text.find(L'\n', cut == 0 ? 0 : cut + 1);
  }
  const std::wstring shown = cut == std::wstring::npos ? text : text.substr(0, cut);
  const std::wstring rest = cut == std::wstring::npos ? std::wstring() : text.substr(cut + 1);
  std::vector<TASKDIALOG_BUTTON> buttons;
  if (!folder.empty()) buttons.push_back({OPEN_FOLDER, L"&Open Folder"});
  if (offersFolders) buttons.push_back({MAKE_FOLDERS, L"&Make Folders"});
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  dialog.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  dialog.pszWindowTitle = L"unzrp";
  dialog.pszMainIcon = icon;
  dialog.pszContent = shown.c_str();
  if (!rest.empty()) {
    dialog.pszExpandedInformation = rest.c_str();
    dialog.pszExpandedControlText = L"Fewer lines";
    dialog.pszCollapsedControlText = L"All lines";
  }
  dialog.cButtons = static_cast<UINT>(buttons.size());
  dialog.pButtons = buttons.empty() ? nullptr : buttons.data();
  dialog.nDefaultButton = IDCLOSE;
  dialog.pfCallback = EndingEvent;
  dialog.lpCallbackData = reinterpret_cast<LONG_PTR>(&folder);
  int pressed = IDCLOSE;
  if (FAILED(taskDialog(&dialog, &pressed, nullptr, nullptr))) return IDCLOSE;
  return pressed;
}

// The calls that follow the monitor's scaling came with Windows 10; before it, the system's
// one scaling holds for every window.
struct DpiCalls {
  decltype(&::GetDpiForWindow) dpiForWindow = nullptr;
  decltype(&::SystemParametersInfoForDpi) parametersForDpi = nullptr;
  decltype(&::AdjustWindowRectExForDpi) adjustForDpi = nullptr;

  DpiCalls() {
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    if (user == nullptr) return;
    dpiForWindow = reinterpret_cast<decltype(dpiForWindow)>(
        reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
    parametersForDpi = reinterpret_cast<decltype(parametersForDpi)>(
        reinterpret_cast<void*>(::GetProcAddress(user, "SystemParametersInfoForDpi")));
    adjustForDpi = reinterpret_cast<decltype(adjustForDpi)>(
        reinterpret_cast<void*>(::GetProcAddress(user, "AdjustWindowRectExForDpi")));
  }
};

// What waits for this thread's windows, handled now: the run's own loop is their message loop.
void HandleMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// The program's icon (its first), at the size the system shows for `metric` at `dpi`.
HICON ProgramIcon(int metric, UINT dpi) {
  const int size =
      ::MulDiv(::GetSystemMetrics(metric), static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// A small window with four lines of text (the pack, the folder, the entry, its place and the
// share done) and a bar, in the system's font for messages at the monitor's scaling, laid out
// again when the window moves to a monitor of another scaling. It is not kept above other
// windows, and takes the keyboard from none.
class ProgressWindow {
 public:
  explicit ProgressWindow(HWND owner) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = Event;
    kind.hInstance = instance;
    kind.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = CLASS_NAME;
    ::RegisterClassExW(&kind);  // fails harmlessly when an earlier window registered it

    // Placed once its scaling is known; shown on the taskbar although owned.
    window_ = ::CreateWindowExW(WS_EX_APPWINDOW, CLASS_NAME, L"unzrp", STYLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, 0, 0, owner, nullptr, instance, this);
    for (std::size_t i = 0; i < LINES; ++i) {
      // A path or a name too long for its line loses its middle, never its end.
      const DWORD ellipsis = i + 1 < LINES ? SS_PATHELLIPSIS : 0;
      lines_.at(i) = ::CreateWindowExW(0, L"STATIC", L"",
                                       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | ellipsis, 0,
                                       0, 0, 0, window_, nullptr, instance, nullptr);
    }
    bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                             nullptr, instance, nullptr);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, BAR_STEPS);
    const UINT dpi = Dpi();
    LayOut(dpi);
    RECT frame = Frame(dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(window_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                   (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
  }
  ~ProgressWindow() {
    ::DestroyWindow(window_);
    Release();
    HandleMessages();
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Show(const ProgressView& progress) {
    const int percent = static_cast<int>(progress.fraction * 100);
    const std::array<std::string, LINES> texts{
        "Unpacking " + progress.pack, "into " + progress.folder, progress.entry,
        progress.position + ", " + std::to_string(percent) + " %"};
    for (std::size_t i = 0; i < LINES; ++i) {
      ::SetWindowTextW(lines_.at(i), WideFromUtf8(texts.at(i)).c_str());
    }
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(progress.fraction * BAR_STEPS), 0);
    HandleMessages();
  }

 private:
  static constexpr const wchar_t* CLASS_NAME = L"unzrp progress";
  static constexpr DWORD STYLE = WS_OVERLAPPED | WS_CAPTION;
  static constexpr std::size_t LINES = 4;
  // In pixels at 96 dots per inch, scaled to the monitor's.
  static constexpr int WIDTH = 480;
  static constexpr int MARGIN = 12;
  static constexpr int GAP = 4;
  static constexpr int BAR_HEIGHT = 16;
  static constexpr int BAR_STEPS = 1000;

  // There is no way back once writing has begun: the window does not close when asked to.
  static LRESULT CALLBACK Event(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* shown = reinterpret_cast<ProgressWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CLOSE) return 0;
    if (message == WM_DPICHANGED && shown != nullptr) {
      shown->LayOut(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  UINT Dpi() const {
    if (calls_.dpiForWindow != nullptr) {
      if (const UINT dpi = calls_.dpiForWindow(window_); dpi != 0) return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
  }

  int Scaled(int pixels) const {
    return ::MulDiv(pixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
  }

  // The window's outer size for its inner one at `dpi`.
  RECT Frame(UINT dpi) const {
    RECT frame{0, 0, Scaled(WIDTH), height_};
    if (calls_.adjustForDpi != nullptr) {
      calls_.adjustForDpi(&frame, STYLE, FALSE, WS_EX_APPWINDOW, dpi);
    } else {
      ::AdjustWindowRectEx(&frame, STYLE, FALSE, WS_EX_APPWINDOW);
    }
    return frame;
  }

  // The font, its lines and the bar at `dpi`, and the icons at their sizes there.
  void LayOut(UINT dpi) {
    dpi_ = dpi;
    Release();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const bool got =
        calls_.parametersForDpi != nullptr
            ? calls_.parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) !=
                  0
            : ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != 0;
    if (got) font_ = ::CreateFontIndirectW(&metrics.lfMessageFont);
    int lineHeight = Scaled(16);
    if (HDC context = ::GetDC(window_)) {
      const HGDIOBJ before = font_ != nullptr ? ::SelectObject(context, font_) : nullptr;
      TEXTMETRICW text{};
      if (::GetTextMetricsW(context, &text) != 0)
        lineHeight = text.tmHeight + text.tmExternalLeading;
      if (before != nullptr) ::SelectObject(context, before);
      ::ReleaseDC(window_, context);
    }
    const int margin = Scaled(MARGIN);
    const int width = Scaled(WIDTH) - 2 * margin;
    int top = margin;
    for (HWND line : lines_) {
      if (font_ != nullptr)
        ::SendMessageW(line, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      ::SetWindowPos(line, nullptr, margin, top, width, lineHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      top += lineHeight + Scaled(GAP);
    }
    top += Scaled(GAP);
    ::SetWindowPos(bar_, nullptr, margin, top, width, Scaled(BAR_HEIGHT),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    height_ = top + Scaled(BAR_HEIGHT) + margin;
    bigIcon_ = ProgramIcon(SM_CXICON, dpi);
    smallIcon_ = ProgramIcon(SM_CXSMICON, dpi);
    if (bigIcon_ != nullptr)
      ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    if (smallIcon_ != nullptr)
      ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    ::InvalidateRect(window_, nullptr, TRUE);
  }

  void Release() {
    if (font_ != nullptr) ::DeleteObject(font_);
    if (bigIcon_ != nullptr) ::DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) ::DestroyIcon(smallIcon_);
    font_ = nullptr;
    bigIcon_ = smallIcon_ = nullptr;
  }

  DpiCalls calls_;
  HWND window_ = nullptr;
  std::array<HWND, LINES> lines_{};
  HWND bar_ = nullptr;
  HFONT font_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  int height_ = 0;
};

// The run asks only for an existing file with no filter and no initial path, and the dialogs
// show exactly that: the other parameters are not used.
//
// A console of the program's own (Explorer, the Start menu) would stand beside the dialogs for
// the whole run, and closing it would end the process in the middle of a write. It is hidden for
// the run, and owns every window of it, as the one window the program has. In a console shared
// with a shell, nothing of it changes, and the dialogs have the owner they always had.
class WindowsDialogs final : public Dialogs {
 public:
  WindowsDialogs() : ownConsole_(ConsoleIsOwn()) {
    if (!ownConsole_) return;
    owner_ = ::GetConsoleWindow();
    if (owner_ != nullptr) ::ShowWindow(owner_, SW_HIDE);
  }
  ~WindowsDialogs() override = default;
  WindowsDialogs(const WindowsDialogs&) = delete;
  WindowsDialogs& operator=(const WindowsDialogs&) = delete;

  std::string RequestFile(const std::string& title, const std::string& /*filter*/, bool /*save*/,
                          const std::string& /*initialPath*/) override {
    const std::wstring wideTitle = WideFromUtf8(title);
    std::wstring path(PATH_CHARACTERS, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner();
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
    dialog.hwndOwner = Owner();
    dialog.pszDisplayName = name.data();
    dialog.lpszTitle = wideTitle.c_str();
    dialog.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    const ItemList chosen(::SHBrowseForFolderW(&dialog));
    if (!chosen) return {};
    return Utf8FromWide(FolderPath(chosen.get()));
  }

  // The message on standard error is lost with a console of the program's own.
  void ShowFailure(const FailureView& failure) override {
    CloseProgress();
    if (!ownConsole_) return;
    ShowEndingDialog(Owner(), TD_ERROR_ICON, WideFromUtf8(failure.text),
                     WideFromUtf8(failure.folder), false);
  }

  // In a console of its own the program is as on a desktop: nothing in it outlasts the run.
  bool ShowsRunWindows() const override { return ownConsole_; }

  void ShowProgress(const ProgressView& progress) override {
    if (!progress_) progress_ = std::make_unique<ProgressWindow>(Owner());
    progress_->Show(progress);
  }

  void CloseProgress() override { progress_.reset(); }

  SummaryAnswer ShowSummary(const SummaryView& summary) override {
    CloseProgress();
    return ShowEndingDialog(Owner(), TD_WARNING_ICON, WideFromUtf8(summary.text),
                            WideFromUtf8(summary.folder), summary.offersFolders) == MAKE_FOLDERS
               ? SummaryAnswer::MAKE_FOLDERS
               : SummaryAnswer::CLOSE;
  }

 private:
  HWND Owner() const { return ownConsole_ ? owner_ : ::GetActiveWindow(); }

  bool ownConsole_;
  HWND owner_ = nullptr;  // the console of the program's own, hidden
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace

std::unique_ptr<Dialogs> OpenDialogs(const std::string& /*startFolder*/) {
  return std::make_unique<WindowsDialogs>();
}

}  // namespace unzrp
