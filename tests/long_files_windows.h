// Every file below a folder whose paths may be of any length: the C runtime that
// std::filesystem stands on here cannot tell a file from a folder past 260 characters, so this
// lists them in the \\?\ form of the path.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/temp_folder.h"

namespace unzrp::testing {

inline void AddFilesIn(const std::wstring& folder, const std::string& prefix,
                       std::map<std::string, std::string>& files) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string relative = prefix + Utf8(std::filesystem::path(name));
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      AddFilesIn(folder + L"\\" + name, relative + "/", files);
    } else {
      files[relative] = ReadFile(folder + L"\\" + name);
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

// `folder` is a full path with backslashes, as TempFolder gives it.
inline std::map<std::string, std::string> LongFilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  AddFilesIn(L"\\\\?\\" + folder.native(), "", files);
  return files;
}

}  // namespace unzrp::testing
