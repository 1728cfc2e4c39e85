#include <windows.h>

#include "platform/files/file_facts.h"
#include "platform/files/file_id_windows.h"
#include "platform/files/open_relative_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/rewrite_lock.h"

namespace unzrp {
namespace {

// Every sharing: reads of the pack, and the rename of its replacement over it, go on while the
// lock's handle is open.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The byte locked: the last one a file could have, which no pack's data reaches, so that no
// read of the pack ever meets the lock.
constexpr DWORD LOCKED_LOW = 0xFFFFFFFEU;
constexpr DWORD LOCKED_HIGH = 0x7FFFFFFFU;

class WindowsRewriteLock final : public RewriteLock {
 public:
  explicit WindowsRewriteLock(Handle file) : file_(std::move(file)) {}

 private:
  Handle file_;  // the lock goes with the handle
};

LockedPack Looked(PackLook look) {
  LockedPack looked;
  looked.look = look;
  return looked;
}

LockedPack Failure() {
  LockedPack failed = Looked(PackLook::FAILED);
  failed.reason = LastErrorText();
  return failed;
}

// Null when the call failed.
Handle Held(HANDLE file) { return Handle(file == INVALID_HANDLE_VALUE ? nullptr : file); }

bool Lock(HANDLE file, DWORD flags) {
  OVERLAPPED where{};
  where.Offset = LOCKED_LOW;
  where.OffsetHigh = LOCKED_HIGH;
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &where) != 0;
}

}  // namespace

LockedPack LockPackToRewrite(const std::string& path, const std::function<void()>& waiting) {
  const std::wstring longPath = LongPathOf(path);
  if (longPath.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return Failure();
  }
  bool told = false;
  for (;;) {
    // No access: only what it is. FILE_FLAG_BACKUP_SEMANTICS opens a folder too.
    const Handle found = Held(::CreateFileW(longPath.c_str(), 0, SHARING, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!found) {
      const DWORD error = ::GetLastError();
      // A missing folder on the way is told when the new pack cannot be made there.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return Looked(PackLook::ABSENT);
      }
      return Failure();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(found.get(), &info) == 0) return Failure();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Looked(PackLook::FOLDER);
    }
    const std::optional<FileId> id =
        ::GetFileType(found.get()) == FILE_TYPE_DISK ? IdOf(found.get()) : std::nullopt;
    if (!id) return Looked(PackLook::NOT_REGULAR);
    // The file examined itself, whatever has taken the name since.
    Handle opened = Held(::ReOpenFile(found.get(), GENERIC_READ, SHARING, 0));
    if (!opened) return Failure();
    if (!Lock(opened.get(), LOCKFILE_FAIL_IMMEDIATELY)) {
      if (::GetLastError() != ERROR_LOCK_VIOLATION) return Failure();
      if (!told && waiting) waiting();
      told = true;
      if (!Lock(opened.get(), 0)) return Failure();
    }
    // The rewrite that held the lock may have renamed its pack over the name meanwhile.
    const std::optional<FileFacts> now = ExamineFile(path);
    if (now && now->id == *id) {
      LockedPack locked = Looked(PackLook::LOCKED);
      locked.lock = std::make_unique<WindowsRewriteLock>(std::move(opened));
      locked.id = *id;
      locked.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      locked.otherNames = info.nNumberOfLinks > 1;
      return locked;
    }
  }
}

}  // namespace unzrp
