#include <windows.h>

#include "platform/files/folder_names.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/system_reason_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {

Listing ListFolderNames(const std::string& path) {
  const std::wstring folder = LongPathOf(path);
  if (folder.empty()) return {std::nullopt, SystemReason(::GetLastError())};
  // The folder's own path is taken as it stands: "\*" is appended, never read as a name.
  const std::wstring pattern = folder + (folder.back() == L'\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return {std::nullopt, SystemReason(::GetLastError())};
  std::vector<ListedName> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::string text = Utf8FromWide(name);
    std::string refusal = WideFromUtf8(text) == name ? ReopeningRefusal(text)
                                                     : "is not valid UTF-16, as a path must be";
    names.push_back({std::move(text), std::move(refusal)});
  } while (::FindNextFileW(search, &found) != 0);
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return {std::nullopt, SystemReason(error)};
  return {std::move(names), {}};
}

std::string ReopeningRefusal(std::string_view name) {
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return "ends in a dot or a space, which Windows drops: a path to it leads to another name";
  }
  return {};
}

}  // namespace unzrp
