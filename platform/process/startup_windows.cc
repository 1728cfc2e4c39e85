#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process/library_search_windows.h"
#include "platform/process/startup.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

// The full path of this program, however long.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

void IgnoreWriteSignals() {}

std::string StartUp() {
  LoadLibrariesFromSystemOnly();
  // The new-style folder picker needs a single-threaded COM apartment on this thread. It stays
  // until the process ends.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  // The messages must reach standard error byte for byte, with no line-end translation. A
  // process started without one (detached) has no descriptor for it: the C runtime answers -2,
  // and handed that, _setmode would end the process in the runtime's invalid-parameter handler.
  const int standardError = ::_fileno(stderr);
  if (standardError >= 0) ::_setmode(standardError, _O_BINARY);

  std::error_code error;
  const std::filesystem::path started = std::filesystem::current_path(error);
  const std::wstring program = ProgramPath();
  if (!program.empty()) {
    std::filesystem::current_path(std::filesystem::path(program).parent_path(), error);
  }
  return Utf8FromWide(started.native());
}

}  // namespace unzrp
