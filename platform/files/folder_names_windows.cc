#include <windows.h>
//
#include <shlwapi.h>

#include <algorithm>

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

Expansion ExpandWildcards(const std::string& base, const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  const std::string pattern = path.substr(start);
  if (pattern.find_first_of("*?") == std::string::npos) return {std::vector<std::string>{path}, {}};
  const std::string folder = path.substr(0, start);
  // "C:x" and "\x" are relative to no DIR; "x\y" and "y" are.
  const bool relative = folder.empty() || (folder.size() >= 2 && folder[1] != ':' &&
                                           folder[0] != '\\' && folder[0] != '/');
  std::string listed = folder;
  if (folder.empty()) {
    listed = base;
  } else if (relative) {
    listed = base + "/" + folder;
  }
  const Listing listing = ListFolderNames(listed);
  if (!listing.names) return {std::nullopt, listing.reason};
  // Matched against each long name alone: FindFirstFile's own matching also tries the short
  // names, so that *.TXT would find "notes.txtx" through "NOTES~1.TXT".
  const std::wstring wide = WideFromUtf8(pattern);
  std::vector<std::string> paths;
  for (const ListedName& name : *listing.names) {
    if (::PathMatchSpecExW(WideFromUtf8(name.name).c_str(), wide.c_str(), PMSF_NORMAL) == S_OK) {
      paths.push_back(folder + name.name);
    }
  }
  std::sort(paths.begin(), paths.end());
  return {std::move(paths), {}};
}

std::string ReopeningRefusal(std::string_view name) {
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return "ends in a dot or a space, which Windows drops: a path to it leads to another name";
  }
  return {};
}

}  // namespace unzrp
