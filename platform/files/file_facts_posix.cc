/*
 * Takes id, kind and size from one stat call, without opening the file, so a FIFO cannot block it.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file_facts.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {

Examined ExamineFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {std::nullopt, SystemReason(errno)};
  FileFacts facts;
  // inodeHigh stays 0, as in the ids InputOn makes, so the two compare equal.
  facts.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  facts.kind = S_ISREG(st.st_mode)   ? FileKind::REGULAR
               : S_ISDIR(st.st_mode) ? FileKind::FOLDER
                                     : FileKind::OTHER;
  facts.size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
  return {facts, {}};
}

}  // namespace unzrp
