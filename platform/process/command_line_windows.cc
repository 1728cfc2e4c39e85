#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <system_error>

#include "platform/process/command_line.h"
#include "platform/process/library_search_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  const int descriptor = ::_fileno(stream);
  if (descriptor < 0) return nullptr;  // none: see StartCommandLine
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

}  // namespace

std::vector<std::string> StartCommandLine(int /*argc*/, char** /*argv*/) {
  LoadLibrariesFromSystemOnly();
  // Text goes out byte for byte: UTF-8 with no line-end translation. A process started without
  // a standard stream (detached) has no descriptor for it: the C runtime answers -2, and handed
  // that, _setmode or _get_osfhandle would end the process in the MSVC runtime's
  // invalid-parameter handler.
  for (std::FILE* stream : {stdout, stderr}) {
    const int descriptor = ::_fileno(stream);
    if (descriptor >= 0) ::_setmode(descriptor, _O_BINARY);
  }
  int count = 0;
  wchar_t** const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(static_cast<HLOCAL>(wide));
  return arguments;
}

std::string WriteText(std::FILE* stream, std::string_view text) {
  if (const HANDLE console = ConsoleOf(stream)) {
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    if (::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ==
        0) {
      return std::system_category().message(static_cast<int>(::GetLastError()));
    }
    return {};
  }
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0) {
    return std::generic_category().message(errno);
  }
  return {};
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

}  // namespace unzrp
