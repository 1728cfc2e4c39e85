#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "platform/files/folder_names.h"

namespace unzrp {

std::optional<std::vector<ListedName>> ListFolderNames(const std::string& path) {
  DIR* const folder = ::opendir(path.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<ListedName> names;
  for (;;) {
    errno = 0;
    const dirent* const item = ::readdir(folder);
    if (item == nullptr) break;
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
      names.push_back({item->d_name, {}});
    }
  }
  const int error = errno;
  ::closedir(folder);
  errno = error;
  if (error != 0) return std::nullopt;
  return names;
}

std::string ReopeningRefusal(std::string_view /*name*/) { return {}; }

}  // namespace unzrp
