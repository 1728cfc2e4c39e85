#include <windows.h>
//
#include <aclapi.h>

#include <algorithm>
#include <cstring>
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
#include "platform/files/zone_mark_windows.h"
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

// Those of the earlier file's attributes the new one takes: what a user set to keep it out of
// sight or out of the search index. Not read-only: a read-only file is never replaced. Nor
// those the system sets itself (archive, compressed, sparse).
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The sharing of every open of the target here: it keeps no one from reading, writing, renaming
// or deleting it.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file `target` leads to through links and junctions, by the system's own resolution: the
// final path of a handle opened on it; `target` itself when nothing is there to open.
std::wstring FinalPathOf(const std::wstring& target) {
  const Handle file = OwnHandle(
      ::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                    SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!file) return target;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(file.get(), path.data(),
                                                static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (n == 0) return target;
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

// Whether the volume of the open file keeps what `flag` names (FILE_NAMED_STREAMS,
// FILE_PERSISTENT_ACLS).
bool VolumeKeeps(HANDLE file, DWORD flag) {
  DWORD flags = 0;
  return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ==
             0 ||
         (flags & flag) != 0;
}

// An open file's DACL, and whether it is protected from what its folder passes on.
struct Dacl {
  explicit Dacl(HANDLE file)
      : error(::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &dacl, nullptr, &descriptor)) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    isProtected = error == ERROR_SUCCESS &&
                  ::GetSecurityDescriptorControl(descriptor, &control, &revision) != 0 &&
                  (control & SE_DACL_PROTECTED) != 0;
  }
  ~Dacl() { ::LocalFree(descriptor); }
  Dacl(const Dacl&) = delete;
  Dacl& operator=(const Dacl&) = delete;

  // The same entries in the same order, with the same protection: nothing to give.
  bool SameAs(const Dacl& other) const {
    if (error != ERROR_SUCCESS || isProtected != other.isProtected) return false;
    if (dacl == nullptr || other.dacl == nullptr) return dacl == other.dacl;
    return dacl->AclSize == other.dacl->AclSize &&
           std::memcmp(dacl, other.dacl, dacl->AclSize) == 0;
  }

  PACL dacl = nullptr;  // within `descriptor`; null for a DACL that lets everyone in
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error;
  bool isProtected = false;
};

// Gives the new file `file` what it takes over from the file `target` it replaces, so that it
// keeps the zone it came from and who may use it: the Zone.Identifier stream (a mark that cannot
// be read whole becomes the internet zone's), the DACL with whether it inherits from the folder,
// and the attributes of KEPT_ATTRIBUTES. A DACL that the new file already has, from the folder,
// is not given again (Wine would turn it into other permission bits). Nothing else: no other
// stream, and not the owner, the group or the SACL, which only an administrator may set. The error
// when one of them cannot be given though the file system keeps it; ERROR_SUCCESS when all are, or
// there is no target.
DWORD TakeOver(const std::wstring& target, HANDLE file) {
  const Handle earlier = OwnHandle(
      ::CreateFileW(target.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                    OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!earlier) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
  }

  const std::string mark = ZoneMarkToGive(FindZoneMarkOf(earlier.get()), std::nullopt);
  if (!mark.empty() && !MarkZone(file, mark)) return ERROR_WRITE_FAULT;

  const Dacl old(earlier.get());
  if (old.error == ERROR_SUCCESS && !Dacl(file).SameAs(old)) {
    const SECURITY_INFORMATION inheritance = old.isProtected
                                                 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION;
    const DWORD error =
        ::SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr,
                          nullptr, old.dacl, nullptr);
    if (error != ERROR_SUCCESS && VolumeKeeps(file, FILE_PERSISTENT_ACLS)) return error;
  } else if (old.error != ERROR_SUCCESS && VolumeKeeps(file, FILE_PERSISTENT_ACLS)) {
    return old.error;
  }

  BY_HANDLE_FILE_INFORMATION facts{};
  if (::GetFileInformationByHandle(earlier.get(), &facts) == 0) return ::GetLastError();
  const DWORD kept = facts.dwFileAttributes & KEPT_ATTRIBUTES;
  if (kept == 0) return ERROR_SUCCESS;
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) == 0) {
    return ::GetLastError();
  }
  basic.FileAttributes |= kept;
  if (::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) == 0) {
    return ::GetLastError();
  }
  return ERROR_SUCCESS;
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
    if (const DWORD error = TakeOver(target_, file_); error != ERROR_SUCCESS) {
      throw StreamError(StreamFailure::WRITE, SystemReason(error));
    }
    if (marked_ && !MarkForDeletion(file_, false)) {
      throw StreamError(StreamFailure::WRITE, SystemReason(::GetLastError()));
    }
    marked_ = false;
    if (!MovedIntoPlace()) throw StreamError(StreamFailure::WRITE, SystemReason(::GetLastError()));
    replaced_ = true;
    output_->Close();
    return true;
  }

 private:
  // Windows renames no file over one that another program holds open, even for a moment (a
  // second zrp looking at the pack while it waits for the lock, a virus scanner): such a
  // refusal is asked again for a while before it is a failure.
  bool MovedIntoPlace() const {
    constexpr int ATTEMPTS = 200;
    constexpr DWORD PAUSE_MS = 10;
    for (int attempt = 1;; ++attempt) {
      if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
        return true;
      }
      const DWORD error = ::GetLastError();
      if (attempt == ATTEMPTS ||
          (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
        ::SetLastError(error);
        return false;
      }
      ::Sleep(PAUSE_MS);
    }
  }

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
  // any length: the folder and name are those every other open of the pack reaches. A target
  // that is a link stays one: the file it leads to is replaced.
  const std::wstring given = LongPathOf(path);
  const std::wstring target = given.empty() ? given : FinalPathOf(given);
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
    // DELETE: to mark it, and to rename it; WRITE_DAC: to give it the earlier file's DACL;
    // FILE_SHARE_DELETE: so that the rename may open it.
    Handle file = OwnHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC,
                                          FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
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
