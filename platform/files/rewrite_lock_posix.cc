#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/descriptor_posix.h"
#include "platform/files/reopen_posix.h"
#include "platform/files/rewrite_lock.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {
namespace {

class PosixRewriteLock final : public RewriteLock {
 public:
  explicit PosixRewriteLock(int fd) : fd_(fd) {}

 private:
  Descriptor fd_;  // the lock goes with the last descriptor of the open file
};

FileId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

LockedPack Looked(PackLook look) {
  LockedPack looked;
  looked.look = look;
  return looked;
}

LockedPack Failure(int error) {
  LockedPack failed = Looked(PackLook::FAILED);
  failed.reason = SystemReason(error);
  return failed;
}

// The file `found` (O_PATH) describes, opened for reading without waiting and without becoming
// the controlling terminal: the file examined itself (platform/files/reopen_posix.h), or where
// /proc is not mounted the name opened again, kept only if it is the same file. -1, with errno
// set, when it cannot be opened; EAGAIN when another file has taken the name.
int ReopenForReading(int found, const std::string& path, const struct stat& examined) {
  constexpr int FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const Reopened reopened = ReopenExamined(found, FLAGS);
  if (reopened.fd >= 0 || !reopened.noProc) {
    errno = reopened.error;
    return reopened.fd;
  }
  Descriptor named(::open(path.c_str(), FLAGS));
  struct stat st {};
  if (named.Get() < 0 || ::fstat(named.Get(), &st) != 0) return -1;
  if (IdOf(st) != IdOf(examined)) {
    errno = EAGAIN;
    return -1;
  }
  return named.Release();
}

}  // namespace

LockedPack LockPackToRewrite(const std::string& path, const std::function<void()>& waiting) {
  bool told = false;
  for (;;) {
    // O_PATH opens nothing, and resolves the path as every open does.
    const Descriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (found.Get() < 0) {
      if (errno == ENOENT) return Looked(PackLook::ABSENT);
      return Failure(errno);
    }
    if (::fstat(found.Get(), &st) != 0) return Failure(errno);
    if (S_ISDIR(st.st_mode)) return Looked(PackLook::FOLDER);
    if (!S_ISREG(st.st_mode)) return Looked(PackLook::NOT_REGULAR);
    Descriptor opened(ReopenForReading(found.Get(), path, st));
    if (opened.Get() < 0) {
      if (errno == EAGAIN) continue;
      return Failure(errno);
    }
    if (::flock(opened.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return Failure(errno);
      if (!told && waiting) waiting();
      told = true;
      int locked = -1;
      do {
        locked = ::flock(opened.Get(), LOCK_EX);
      } while (locked != 0 && errno == EINTR);
      if (locked != 0) return Failure(errno);
    }
    // The rewrite that held the lock may have renamed its pack over the name meanwhile: that
    // one is the pack now.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) {
      if (errno == ENOENT) continue;
      return Failure(errno);
    }
    if (IdOf(now) == IdOf(st)) {
      LockedPack locked = Looked(PackLook::LOCKED);
      locked.lock = std::make_unique<PosixRewriteLock>(opened.Release());
      locked.id = IdOf(st);
      locked.readOnly = (now.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
      locked.otherNames = now.st_nlink > 1;
      return locked;
    }
  }
}

}  // namespace unzrp
