/*
 * Prepares an existing pack for being rewritten in place and hands the new contents to WritePack.
 * The order is lock, open, then check: the lock is taken on the path first, the file opened
 * afterwards must be the one that was locked, and its entries' data must all be present. Callers
 * then build their entries with KeptEntry and finish with RewritePack.
 */
#include "zrp/rewrite.h"

#include "zrp/commands.h"

namespace unzrp::zrp {

LockedToRewrite LockToRewrite(const std::string& path, const std::function<void()>& waiting) {
  LockedPack locked = LockPackToRewrite(path, waiting);
  switch (locked.look) {
    case PackLook::LOCKED:
      // As extraction leaves such a file, a rewrite leaves such a pack.
      if (locked.readOnly) return {std::nullopt, {path, "is read-only"}};
      if (locked.otherNames) {
        return {std::nullopt, {path, "has other names; writing it would change them too"}};
      }
      return {std::move(locked), {}};
    // No complaint at this stage: the caller gets the look back and decides. OpenPackToRewrite
    // accepts nothing but LOCKED, even if a file has appeared at the path since.
    case PackLook::ABSENT:
      return {std::move(locked), {}};
    case PackLook::FOLDER:
      return {std::nullopt, {path, "is a folder"}};
    case PackLook::NOT_REGULAR:
      return {std::nullopt, {path, "is not a regular file"}, false, true};
    case PackLook::FAILED:
      break;
  }
  return {std::nullopt, {path, locked.reason}, true};
}

Complaint Waiting(const std::string& path) {
  return {path, "another zrp is rewriting it: waiting until it is done"};
}

OpenedPack OpenPackToRewrite(const std::string& path, const LockedPack& lock) {
  OpenedPack opened = OpenPack(path);
  const std::optional<PackInput>& pack = opened.pack;
  if (!pack) return opened;
  // Only another program than zrp, which takes no lock, renames a file there meanwhile.
  if (lock.look != PackLook::LOCKED || !pack->fileSize || pack->file->Id() != lock.id) {
    return {std::nullopt, {path, "was replaced while it was opened"}};
  }
  const PackHeader& header = pack->header;
  // A cut pack is refused here, before any output is begun, naming the first entry whose data runs
  // past the end. The size is known to be set, as the test above returns without one.
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (DataStart(header, j) + DataSize(header, j) > *pack->fileSize) {
      return {std::nullopt, {path, EndsInsideEntry(*pack, j)}, true};
    }
  }
  return opened;
}

PackToRewrite OpenToRewrite(const std::string& path, const std::function<void()>& waiting) {
  if (path == "-") {
    return {std::nullopt,
            {std::nullopt,
             {path, "a pack on standard input cannot be rewritten: name the pack's file"}},
            EXIT_USAGE};
  }
  LockedToRewrite locked = LockToRewrite(path, waiting);
  if (!locked.locked) {
    return {std::nullopt,
            {std::nullopt, locked.complaint},
            locked.systemFailed ? EXIT_SYSTEM : EXIT_NO_PACK};
  }
  OpenedPack opened = OpenPackToRewrite(path, *locked.locked);
  // Taken before `opened` is moved from below. The lock is passed on with the pack, so it lasts as
  // long as the caller keeps the result.
  const int status = opened.pack ? 0 : StatusOf(opened);
  return {std::move(locked.locked), std::move(opened), status};
}

// The null input is what makes WritePack copy the data from the earlier pack, from the start given
// here. A negative size is kept as stored and copies no bytes.
OutputEntry KeptEntry(const PackHeader& header, std::size_t j) {
  return {header.names.at(j), header.sizes.at(j), nullptr, DataStart(header, j)};
}

PackWritten RewritePack(const std::string& path, PackInput pack,
                        const std::array<std::byte, HEADER_BYTES>& header,
                        const std::vector<OutputEntry>& entries) {
  // Worked out before `pack` is moved away, and only for a pack whose size is known, as
  // OpenPackToRewrite ensures. If the last data ends at 4990 in a file of 5000 bytes, 10 are
  // dropped; that is a note on a pack written whole, not a failure.
  const std::int64_t dropped = *pack.fileSize - DataStart(pack.header, pack.header.entryCount);
  PackWritten written = WritePack(path, header, entries, std::move(pack));
  if (written.whole && dropped > 0) {
    written.complaints.push_back({path, "the " + std::to_string(dropped) +
                                            (dropped == 1 ? " byte" : " bytes") +
                                            " after the last entry are dropped"});
  }
  return written;
}

}  // namespace unzrp::zrp
