/*
 * Edits a pack header as raw little-endian bytes. The constructor copies the earlier bytes and
 * takes two facts from the old offsets before any edit: where the chain starts and whether the
 * slot after the last entry held the end. The edits change a working copy in which the offsets in
 * use may go stale. Bytes lays the count and a fresh offset chain over a second copy, so edits can
 * go on after it is called.
 */
#include "pack/header_rewrite.h"

#include <algorithm>
#include <stdexcept>

#include "pack/pack_writer.h"

namespace unzrp {
namespace {

using HeaderArray = std::array<std::byte, HEADER_BYTES>;

// One of the header's tables: where it starts, and its slots' width and number.
struct Table {
  std::size_t start;
  std::size_t width;
  std::size_t slots;
};
constexpr Table SIZE_TABLE{2, 4, SIZE_SLOTS};
constexpr Table NAME_TABLE{SIZE_TABLE.start + 4 * SIZE_SLOTS, NAME_BYTES, NAME_SLOTS};
constexpr Table OFFSET_TABLE{NAME_TABLE.start + NAME_BYTES * NAME_SLOTS, 4, OFFSET_SLOTS};

// Little-endian: bytes 01 02 read as 0x0201. LENGTH must not exceed 4, since shifting a 32-bit
// value by 32 or more is undefined.
template <std::size_t LENGTH>
std::uint32_t Get(const HeaderArray& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < LENGTH; ++i) {
    value |= std::to_integer<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  }
  return value;
}

template <std::size_t LENGTH>
void Put(std::int32_t value, HeaderArray& bytes, std::size_t at) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < LENGTH; ++i) {
    bytes.at(at + i) = static_cast<std::byte>((bits >> (8 * i)) & 0xFFU);
  }
}

std::size_t SlotAt(const Table& table, std::size_t slot) {
  return table.start + table.width * slot;
}

std::int32_t Slot(const HeaderArray& bytes, const Table& table, std::size_t slot) {
  return static_cast<std::int32_t>(Get<4>(bytes, SlotAt(table, slot)));
}

// Where an entry starting at `offset` with `size` bytes ends, wrapping as the consistency rule's
// sums wrap.
std::int32_t EndOf(std::int32_t offset, std::int32_t size) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) +
                                   static_cast<std::uint32_t>(size));
}

// Slot `slot` of the table taken by the slots after it; the last slot is zero.
void MoveUp(HeaderArray& bytes, const Table& table, std::size_t slot) {
  std::byte* const from = bytes.data() + SlotAt(table, slot);
  std::byte* const end = bytes.data() + SlotAt(table, table.slots);
  // The ranges overlap, which std::copy allows here because the destination starts before the
  // source. For the last slot the source range is empty and only the fill acts.
  std::copy(from + table.width, end, from);
  std::fill(end - table.width, end, std::byte{0});
}

}  // namespace

HeaderRewrite::HeaderRewrite(const HeaderArray& earlier)
    : bytes_(earlier),
      count_(Get<2>(earlier, 0)),
      earlierCount_(count_),
      base_(static_cast<std::int32_t>(HEADER_BYTES)) {
  // Must come before the slot reads below: with at most 128 entries, both slot count_ - 1 and slot
  // count_ lie inside their tables.
  if (count_ > SIZE_SLOTS) throw std::invalid_argument("the header describes no pack");
  // One entry of 100 bytes at 9478 keeps its end if offset slot 1 holds 9578. An empty header
  // counts as keeping it, so entries appended to it get an end slot.
  endKept_ = count_ == 0 ||
             Slot(bytes_, OFFSET_TABLE, count_) == EndOf(Slot(bytes_, OFFSET_TABLE, count_ - 1),
                                                         Slot(bytes_, SIZE_TABLE, count_ - 1));
  if (count_ > 0) base_ = Slot(bytes_, OFFSET_TABLE, 0);
}

void HeaderRewrite::Resize(std::size_t entry, std::int32_t size) {
  Put<4>(size, bytes_, SlotAt(SIZE_TABLE, entry));
}

void HeaderRewrite::Drop(std::size_t entry) {
  // The offsets move too, although Bytes recomputes those in use: when entry 1 of 3 is dropped,
  // old slot 3 lands in slot 2, again the one after the last, with its content intact.
  for (const Table& table : {SIZE_TABLE, NAME_TABLE, OFFSET_TABLE}) MoveUp(bytes_, table, entry);
  --count_;
}

void HeaderRewrite::Append(const std::string& name, std::int32_t size) {
  if (count_ >= SIZE_SLOTS) throw std::invalid_argument("a pack holds at most 128 entries");
  // NameField throws for a name that cannot be stored, so it runs before anything in the header
  // changes.
  const std::array<std::byte, NAME_BYTES> field = NameField(name);
  std::copy(field.begin(), field.end(), bytes_.data() + SlotAt(NAME_TABLE, count_));
  Resize(count_, size);
  ++count_;
}

HeaderArray HeaderRewrite::Bytes() const {
  HeaderArray bytes = bytes_;
  Put<2>(static_cast<std::int32_t>(count_), bytes, 0);
  std::int32_t offset = base_;
  for (std::size_t i = 0; i < count_; ++i) {
    Put<4>(offset, bytes, SlotAt(OFFSET_TABLE, i));
    offset = EndOf(offset, Slot(bytes, SIZE_TABLE, i));
  }
  // A pack that held no entry and still holds none keeps even its first slot.
  if (endKept_ && (count_ > 0 || earlierCount_ > 0)) {
    Put<4>(offset, bytes, SlotAt(OFFSET_TABLE, count_));
  }
  return bytes;
}

}  // namespace unzrp
