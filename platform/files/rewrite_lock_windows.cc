#include <windows.h>

#include <cwchar>

#include "platform/files/file_facts.h"
#include "platform/files/file_id_windows.h"
#include "platform/files/handle_windows.h"
#include "platform/files/path_rules_windows.h"
#include "platform/files/rewrite_lock.h"
#include "platform/files/system_reason_windows.h"

namespace unzrp {
namespace {

// Every sharing: nothing else is kept from the file while it is looked at.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock is a mutex named after the file's id, not a lock on the file: Windows renames no file
// over one that is open, and the rewrite renames its new pack over this one while it holds the
// lock. A mutex of a process that ends is released by the system.
class WindowsRewriteLock final : public RewriteLock {
 public:
  explicit WindowsRewriteLock(Handle mutex) : mutex_(std::move(mutex)) {}
  ~WindowsRewriteLock() override { ::ReleaseMutex(mutex_.get()); }
  WindowsRewriteLock(const WindowsRewriteLock&) = delete;
  WindowsRewriteLock& operator=(const WindowsRewriteLock&) = delete;

 private:
  Handle mutex_;
};

LockedPack Looked(PackLook look) {
  LockedPack looked;
  looked.look = look;
  return looked;
}

LockedPack Failure() {
  LockedPack failed = Looked(PackLook::FAILED);
  failed.reason = SystemReason(::GetLastError());
  return failed;
}

// The name of the mutex of the file `id`, in the session's namespace (another session's
// programs do not see it: the global one asks for a privilege users do not have).
std::wstring MutexName(const FileId& id) {
  wchar_t name[96];
  ::swprintf(name, sizeof name / sizeof name[0], L"Local\\zrp-rewrite-%016llx-%016llx-%016llx",
             static_cast<unsigned long long>(id.device),
             static_cast<unsigned long long>(id.inodeHigh),
             static_cast<unsigned long long>(id.inode));
  return name;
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
    Handle found = OwnHandle(::CreateFileW(longPath.c_str(), 0, SHARING, nullptr, OPEN_EXISTING,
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
    // Closed before the wait: the rewrite that holds the lock renames its pack over this file.
    found.reset();
    Handle mutex(::CreateMutexW(nullptr, FALSE, MutexName(*id).c_str()));
    if (!mutex) return Failure();
    DWORD waited = ::WaitForSingleObject(mutex.get(), 0);
    if (waited == WAIT_TIMEOUT) {
      if (!told && waiting) waiting();
      told = true;
      waited = ::WaitForSingleObject(mutex.get(), INFINITE);
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return Failure();
    auto lock = std::make_unique<WindowsRewriteLock>(std::move(mutex));
    // The rewrite that held the lock may have renamed its pack over the name meanwhile.
    const std::optional<FileFacts> now = ExamineFile(path).facts;
    if (now && now->id == *id) {
      LockedPack locked = Looked(PackLook::LOCKED);
      locked.lock = std::move(lock);
      locked.id = *id;
      locked.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      locked.otherNames = info.nNumberOfLinks > 1;
      return locked;
    }
  }
}

}  // namespace unzrp
