#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/files/file_facts.h"

namespace unzrp {

std::optional<FileFacts> ExamineFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileFacts facts;
  facts.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  facts.kind = S_ISREG(st.st_mode)   ? FileKind::REGULAR
               : S_ISDIR(st.st_mode) ? FileKind::FOLDER
                                     : FileKind::OTHER;
  facts.size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
  return facts;
}

std::string LastErrorText() { return std::generic_category().message(errno); }

}  // namespace unzrp
