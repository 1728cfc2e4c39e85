#include <windows.h>

#include "platform/files/file_facts.h"
#include "platform/files/file_id_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {

std::optional<FileFacts> ExamineFile(const std::string& path) {
  // The \\?\ form reaches a file at any length, as OpenForReading does.
  const std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS opens folders too; no access is asked for, only the facts.
  const HANDLE file =
      ::CreateFileW(longPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  // The id as the pack's own is made (IdOf), so that the two compare.
  const std::optional<FileId> id =
      ::GetFileInformationByHandle(file, &info) != 0 ? IdOf(file) : std::nullopt;
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  if (!id) return std::nullopt;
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
  return facts;
}

std::string LastErrorText() {
  const DWORD error = ::GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "error " + std::to_string(error);
  std::wstring wide(text, n);
  ::LocalFree(text);
  // "The system cannot find the file specified.\r\n": the words alone, as a reason reads.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' ||
                           wide.back() == L' ')) {
    wide.pop_back();
  }
  return Utf8FromWide(wide);
}

}  // namespace unzrp
