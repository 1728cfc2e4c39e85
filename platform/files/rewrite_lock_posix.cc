#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/files/descriptor_posix.h"
#include "platform/files/reopen_posix.h"
#include "platform/files/rewrite_lock.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {
namespace {

class PosixRewriteLock final : public RewriteLock {
 public:
  explicit PosixRewriteLock(Descriptor fd) : fd_(std::move(fd)) {}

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
// /proc is not mounted the name opened again, kept only if it is the same file. Invalid, with
// errno set, when it cannot be opened; EAGAIN when another file has taken the name.
Descriptor ReopenForReading(const Descriptor& found, const std::string& path,
                            const struct stat& examined) {
  constexpr int FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const Reopened reopened = ReopenExamined(found, FLAGS);
  if (reopened.fd >= 0 || !reopened.noProc) {
    errno = reopened.error;
    return Descriptor(reopened.fd);
  }
  Descriptor named(::open(path.c_str(), FLAGS));
  struct stat st {};
  if (!named.Valid() || ::fstat(named.Get(), &st) != 0) return Descriptor();
  if (IdOf(st) != IdOf(examined)) {
    errno = EAGAIN;
    return Descriptor();
  }
  return named;
}

// Takes the lock of the open file, waiting (and telling `waiting` first, once) while another
// holds it. 0, or the errno of the failure.
int Lock(const Descriptor& opened, const std::function<void()>& waiting, bool& told) {
  if (::flock(opened.Get(), LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return errno;
  if (!told && waiting) waiting();
  told = true;
  while (::flock(opened.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// One look at the path and, for a regular file, its lock; none when the name must be looked at
// again (another file took it meanwhile).
std::optional<LockedPack> Attempt(const std::string& path, const std::function<void()>& waiting,
                                  bool& told) {
  // O_PATH opens nothing, and resolves the path as every open does.
  const Descriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
  struct stat st {};
  if (!found.Valid()) return errno == ENOENT ? Looked(PackLook::ABSENT) : Failure(errno);
  if (::fstat(found.Get(), &st) != 0) return Failure(errno);
  if (S_ISDIR(st.st_mode)) return Looked(PackLook::FOLDER);
  if (!S_ISREG(st.st_mode)) return Looked(PackLook::NOT_REGULAR);
  Descriptor opened = ReopenForReading(found, path, st);
  if (!opened.Valid()) {
    if (errno == EAGAIN) return std::nullopt;
    return Failure(errno);
  }
  if (const int error = Lock(opened, waiting, told); error != 0) return Failure(error);
  // The rewrite that held the lock may have renamed its pack over the name meanwhile: that one
  // is the pack now.
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return Failure(errno);
  }
  if (IdOf(now) != IdOf(st)) return std::nullopt;
  LockedPack locked = Looked(PackLook::LOCKED);
  locked.lock = std::make_unique<PosixRewriteLock>(std::move(opened));
  locked.id = IdOf(st);
  locked.readOnly = (now.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  locked.otherNames = now.st_nlink > 1;
  return locked;
}

}  // namespace

LockedPack LockPackToRewrite(const std::string& path, const std::function<void()>& waiting) {
  bool told = false;
  for (;;) {
    if (std::optional<LockedPack> looked = Attempt(path, waiting, told)) return std::move(*looked);
  }
}

}  // namespace unzrp
