#include <windows.h>

#include "platform/files/file_facts.h"
#include "platform/files/file_id_windows.h"
#include "platform/files/handle_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/system_reason_windows.h"

namespace unzrp {

Examined ExamineFile(const std::string& path) {
  // The \\?\ form reaches a file at any length, as OpenForReading does.
  const std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) return {std::nullopt, SystemReason(::GetLastError())};
  // FILE_FLAG_BACKUP_SEMANTICS opens folders too; no access is asked for, only the facts.
  const Handle file = OwnHandle(
      ::CreateFileW(longPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return {std::nullopt, SystemReason(::GetLastError())};
  BY_HANDLE_FILE_INFORMATION info{};
  // The id as the pack's own is made (IdOf), so that the two compare.
  const std::optional<FileId> id =
      ::GetFileInformationByHandle(file.get(), &info) != 0 ? IdOf(file.get()) : std::nullopt;
  if (!id) return {std::nullopt, SystemReason(::GetLastError())};
  const DWORD type = ::GetFileType(file.get());
  FileFacts facts;
  facts.id = *id;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.kind = folder                   ? FileKind::FOLDER
               : type == FILE_TYPE_DISK ? FileKind::REGULAR
                                        : FileKind::OTHER;
  if (facts.kind == FileKind::REGULAR) {
    facts.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32U) | info.nFileSizeLow);
  }
  return {facts, {}};
}

}  // namespace unzrp
