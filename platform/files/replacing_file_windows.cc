#include <windows.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/files/file_facts.h"
#include "platform/files/file_id_windows.h"
#include "platform/files/handle_windows.h"
#include "platform/files/output_file_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/replacing_file.h"
#include "platform/files/system_reason_windows.h"
#include "platform/files/temporary_name.h"
#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

constexpr DWORD READ_BYTES = DWORD{1} << 17;
constexpr int NAME_ATTEMPTS = 100;

// Whether the open file is still the regular file the walk examined.
bool IsExamined(HANDLE file, const FileFacts& examined) {
  LARGE_INTEGER size{};
  const std::optional<FileId> id = IdOf(file);
  return ::GetFileType(file) == FILE_TYPE_DISK && id && *id == examined.id &&
         ::GetFileSizeEx(file, &size) != 0 && size.QuadPart == examined.size;
}

// Marks the file to be deleted once its last handle is closed (by the system too, when the
// process is ended), or clears the mark.
bool MarkForDeletion(HANDLE file, bool mark) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = mark ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

class WindowsReplacingFile final : public ReplacingFile {
 public:
  WindowsReplacingFile(Handle file, bool marked, std::wstring temporary, std::wstring target)
      : file_(file.get()),
        marked_(marked),
        output_(std::make_unique<WindowsOutputFile>(std::move(file))),
        temporary_(std::move(temporary)),
        target_(std::move(target)) {}
  ~WindowsReplacingFile() override {
    output_.reset();
    if (!replaced_ && !marked_) ::DeleteFileW(temporary_.c_str());
  }
  WindowsReplacingFile(const WindowsReplacingFile&) = delete;
  WindowsReplacingFile& operator=(const WindowsReplacingFile&) = delete;

  OutputStream& Output() override { return *output_; }

  AppendResult AppendFile(const std::string& path, const FileFacts& examined,
                          const std::function<void(std::int64_t)>& copied) override {
    const std::wstring longPath = LongPathOf(path);
    if (longPath.empty()) return {Appended::NOT_OPENED, SystemReason(::GetLastError())};
    const Handle input =
        OwnHandle(::CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input) return {Appended::NOT_OPENED, SystemReason(::GetLastError())};
    if (!IsExamined(input.get(), examined)) return {Appended::CHANGED};
    std::vector<std::byte> buffer(READ_BYTES);
    for (std::int64_t remaining = examined.size; remaining > 0;) {
      const auto want = static_cast<DWORD>(std::min(remaining, std::int64_t{READ_BYTES}));
      DWORD got = 0;
      if (::ReadFile(input.get(), buffer.data(), want, &got, nullptr) == 0) {
        throw StreamError(StreamFailure::READ, SystemReason(::GetLastError()));
      }
      if (got == 0) return {Appended::CHANGED};  // it ends early: cut while it was read
      output_->WriteBytes(buffer.data(), got);
      remaining -= got;
      copied(got);
    }
    // Grown while it was read, the file is not what the pack's header says it is.
    return {IsExamined(input.get(), examined) ? Appended::WHOLE : Appended::CHANGED};
  }

  bool Replace() override {
    // An earlier file is replaced only by one that is on the disk: after a crash its name holds
    // the old bytes or the new, never a file whose data the system had not yet written.
    if (::GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES) {
      output_->FlushToDisk();
    } else {
      output_->Flush();
    }
    // Renamed with the handle still open (it lets others delete, and so rename): the file is
    // without its mark only between these two calls.
    if (marked_ && !MarkForDeletion(file_, false)) {
      throw StreamError(StreamFailure::WRITE, SystemReason(::GetLastError()));
    }
    marked_ = false;
    if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      throw StreamError(StreamFailure::WRITE, SystemReason(::GetLastError()));
    }
    replaced_ = true;
    output_->Close();
    return true;
  }

 private:
  HANDLE file_;  // Output()'s, which owns it
  bool marked_;
  std::unique_ptr<WindowsOutputFile> output_;
  std::wstring temporary_;
  std::wstring target_;
  bool replaced_ = false;
};

}  // namespace

OpenedReplacement OpenReplacingFile(const std::string& path, TemporaryFile /*temporary*/) {
  // The target, its temporary file and the rename all through the \\?\ form, which works at
  // any length: the folder and name are those every other open of the pack reaches.
  const std::wstring target = LongPathOf(path);
  const std::size_t separator = target.rfind(L'\\');
  if (target.empty() || separator == std::wstring::npos || separator + 1 == target.size()) {
    return {nullptr, target.empty() ? SystemReason(::GetLastError()) : "is not a file's path"};
  }
  const std::wstring folder = target.substr(0, separator + 1);
  const std::string name = Utf8FromWide(std::wstring_view(target).substr(separator + 1));
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    const std::wstring temporary = folder + WideFromUtf8(TemporaryName(name, random()));
    // DELETE: to mark it, and to rename it; FILE_SHARE_DELETE: so that the rename may open it.
    Handle file =
        OwnHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      // Without the mark (a file system that cannot), the file is still deleted on a failure.
      const bool marked = MarkForDeletion(file.get(), true);
      return {std::make_unique<WindowsReplacingFile>(std::move(file), marked, temporary, target),
              ""};
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS) return {nullptr, SystemReason(error)};
  }
  return {nullptr, SystemReason(ERROR_FILE_EXISTS)};
}

}  // namespace unzrp
