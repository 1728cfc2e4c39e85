#include <cerrno>
#include <filesystem>

#include "platform/files/folder_names.h"

namespace unzrp {

std::optional<std::vector<ListedName>> ListFolderNames(const std::string& path) {
  std::vector<ListedName> names;
  std::error_code error;
  for (std::filesystem::directory_iterator item(path, error), end; !error && item != end;
       item.increment(error)) {
    names.push_back({item->path().filename().string(), {}});
  }
  if (error) {
    errno = error.value();  // the system's own error, for LastErrorText()
    return std::nullopt;
  }
  return names;
}

std::optional<std::vector<std::string>> ExpandWildcards(const std::string& /*base*/,
                                                        const std::string& path) {
  return std::vector<std::string>{path};
}

std::string ReopeningRefusal(std::string_view /*name*/) { return {}; }

}  // namespace unzrp
