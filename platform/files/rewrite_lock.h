// One rewrite of a pack at a time. create, update and remove hold the pack's lock from their
// first look at it until its replacement is in place, so that a second rewrite of the same pack
// reads it only once the first has put its own there: no update is lost. The lock is on the pack
// file itself (on POSIX systems an advisory lock, on Windows a byte range beyond any data, which
// no read meets), so nothing is left beside it. Once the lock is held the name is looked at
// again: a rewrite that put another file there while this one waited is seen, and that file is
// locked in turn.
//
// The first look is the system's own resolution of the path, links and all, so that where the
// system would refuse to follow a link (a link planted in a sticky folder) the rewrite is refused
// too. Only a regular file is locked: a FIFO or a device is never opened.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/files/file_stream.h"

namespace unzrp {

enum class PackLook {
  LOCKED,       // a regular file, locked
  ABSENT,       // nothing there: only a new pack may be written
  FOLDER,       // a folder
  NOT_REGULAR,  // a FIFO, a socket, a device
  FAILED,       // the path cannot be examined, opened or locked: `reason` says why
};

// Held until destroyed.
class RewriteLock {
 public:
  virtual ~RewriteLock() = default;
};

struct LockedPack {
  PackLook look = PackLook::FAILED;
  std::unique_ptr<RewriteLock> lock;  // when LOCKED
  FileId id;                          // when LOCKED: the file locked, which the path leads to
  bool readOnly = false;    // when LOCKED: no write permission at all (POSIX: no write bit)
  bool otherNames = false;  // when LOCKED: other hard links lead to it
  std::string reason;       // when FAILED: the system's words
};

// `waiting` is called once, before the rewrite waits for another that holds the lock.
LockedPack LockPackToRewrite(const std::string& path, const std::function<void()>& waiting);

}  // namespace unzrp
