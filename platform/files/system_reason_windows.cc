/*
 * Has the system allocate its message for an error code, then returns a trimmed UTF-8 copy.
 */
#include "platform/files/system_reason_windows.h"

#include <string_view>

#include "platform/text/wide_text_windows.h"

namespace unzrp {

std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  // Inserts such as %1 stay as text, since no arguments are passed to fill them.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "error " + std::to_string(error);
  std::wstring words(text, n);
  ::LocalFree(text);
  // Only the end is trimmed: "a. b.\r\n" becomes "a. b".
  while (!words.empty() && std::wstring_view(L"\r\n. ").find(words.back()) != std::wstring::npos) {
    words.pop_back();
  }
  return Utf8FromWide(words);
}

}  // namespace unzrp
