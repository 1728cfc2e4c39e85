/*
 * Lists a folder through the error-code forms of std::filesystem, so its failures come back as a
 * reason, not an exception.
 */
#include <filesystem>

#include "platform/files/folder_names.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {

Listing ListFolderNames(const std::string& path) {
  std::vector<ListedName> names;
  std::error_code error;
  // The iterator itself skips "." and "..".
  for (std::filesystem::directory_iterator item(path, error), end; !error && item != end;
       item.increment(error)) {
    names.push_back({item->path().filename().string(), {}});
  }
  // An error midway discards the names already gathered, never passing off a partial list as
  // whole.
  if (error) return {std::nullopt, SystemReason(error.value())};
  return {std::move(names), {}};
}

Expansion ExpandWildcards(const std::string& /*base*/, const std::string& path) {
  return {std::vector<std::string>{path}, {}};
}

std::string ReopeningRefusal(std::string_view /*name*/) { return {}; }

}  // namespace unzrp
