// The header of a pack rewritten with some of its entries given new data, dropped or added: the
// earlier header's own bytes, changed only where an entry changed, so that a rewrite changes
// nothing it was not asked to.
//
// The offsets chain from the earlier pack's own offsets[0], whatever base it has (HEADER_BYTES
// when it held no entry); the slot after the last entry holds where the data ends if the earlier
// pack kept it there, and is left as it was otherwise. Every slot no entry uses keeps its bytes,
// and so does the whole name field of an entry kept, bytes after its first zero included. A
// dropped entry's slots are taken by the entries after it, each table moving up by one slot, and
// the slot each table frees at its end is zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pack/pack_header.h"

namespace unzrp {

class HeaderRewrite {
 public:
  // `earlier` is a consistent header's bytes, as read.
  explicit HeaderRewrite(const std::array<std::byte, HEADER_BYTES>& earlier);

  std::size_t EntryCount() const { return count_; }

  // Entry `entry`, which is in use, takes `size` bytes of new data.
  void Resize(std::size_t entry, std::int32_t size);

  // Entry `entry`, which is in use, is dropped.
  void Drop(std::size_t entry);

  // An entry after the last, as the pack writer adds one (pack/pack_writer.h):
  // std::invalid_argument when the header is full or the name cannot be stored.
  void Append(const std::string& name, std::int32_t size);

  std::array<std::byte, HEADER_BYTES> Bytes() const;

 private:
  std::array<std::byte, HEADER_BYTES> bytes_;
  std::size_t count_;
  std::size_t earlierCount_;
  std::int32_t base_;
  bool endKept_;  // the slot after the last entry holds where the data ends
};

}  // namespace unzrp
