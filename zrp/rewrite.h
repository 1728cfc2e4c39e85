// Rewriting a pack in place, for update and remove. The pack must be whole: a regular file whose
// header is consistent and whose data is all there, since a rewrite never repairs a pack
// silently. The new pack is written beside it as create writes one, with the data of every entry
// kept copied from it, and takes its place once whole. Its header is the earlier one, changed
// only where an entry changed (pack/header_rewrite.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/rewrite_lock.h"
#include "zrp/pack_input.h"
#include "zrp/pack_output.h"

namespace unzrp::zrp {

struct LockedToRewrite {
  std::optional<LockedPack> locked;  // LOCKED, or ABSENT (which only create may write anew)
  Complaint complaint;               // why there is none
  bool systemFailed = false;         // the system failed; otherwise PACK is refused as it is
  bool notRegular = false;           // a FIFO, a socket or a device stands there
};

// PACK locked for the whole of a rewrite by create, update or remove, or known to be absent;
// none, with the complaint, when PACK is there and cannot be rewritten: a folder, a FIFO or a
// device, a read-only pack, one with other names, or a path the system refuses to follow.
// `waiting` is called once when another rewrite holds the lock, before this one waits for it.
LockedToRewrite LockToRewrite(const std::string& path, const std::function<void()>& waiting);

// What a rewrite that waits for another says, once.
Complaint Waiting(const std::string& path);

// The pack `lock` holds, opened to be rewritten; none, with the complaint, when it is absent, no
// pack, or cut short.
OpenedPack OpenPackToRewrite(const std::string& path, const LockedPack& lock);

// PACK locked and opened for update and remove, which write it back in place (a pack on standard
// input has no place to go back to); none, with the complaint and the status to end with.
struct PackToRewrite {
  std::optional<LockedPack> lock;  // held until the rewrite is done
  OpenedPack opened;
  int status = 0;
};
PackToRewrite OpenToRewrite(const std::string& path, const std::function<void()>& waiting);

// Entry j of the pack, kept with its name, its size and its data.
OutputEntry KeptEntry(const PackHeader& header, std::size_t j);

// Writes `header` and the data of `entries` over the pack at `path` (through a link, over the file
// it leads to). The bytes after the pack's last entry are not kept; once the pack is written, a
// note says how many there were.
PackWritten RewritePack(const std::string& path, PackInput pack,
                        const std::array<std::byte, HEADER_BYTES>& header,
                        const std::vector<OutputEntry>& entries);

}  // namespace unzrp::zrp
