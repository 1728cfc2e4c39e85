#include "pack/header_rewrite.h"

#include <algorithm>
#include <stdexcept>

#include "pack/pack_writer.h"

namespace unzrp {
namespace {

constexpr std::size_t SIZES_AT = 2;
constexpr std::size_t NAMES_AT = SIZES_AT + SIZE_SLOTS * 4;
constexpr std::size_t OFFSETS_AT = NAMES_AT + NAME_SLOTS * NAME_BYTES;

using HeaderArray = std::array<std::byte, HEADER_BYTES>;

std::uint32_t Get(const HeaderArray& bytes, std::size_t at, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    value |= std::to_integer<std::uint32_t>(bytes.at(at + i)) << (8 * i);
  }
  return value;
}

void Put(HeaderArray& bytes, std::size_t at, std::size_t length, std::uint32_t value) {
  for (std::size_t i = 0; i < length; ++i) {
    bytes.at(at + i) = static_cast<std::byte>((value >> (8 * i)) & 0xFFU);
  }
}

std::int32_t Size(const HeaderArray& bytes, std::size_t i) {
  return static_cast<std::int32_t>(Get(bytes, SIZES_AT + 4 * i, 4));
}

std::int32_t Offset(const HeaderArray& bytes, std::size_t i) {
  return static_cast<std::int32_t>(Get(bytes, OFFSETS_AT + 4 * i, 4));
}

// Where an entry starting at `offset` with `size` bytes ends, wrapping as the consistency rule's
// sums wrap.
std::int32_t EndOf(std::int32_t offset, std::int32_t size) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) +
                                   static_cast<std::uint32_t>(size));
}

// Slot `at` of a table of `slots` slots of `width` bytes at `start` taken by the slots after it;
// the last slot is zero.
void MoveUp(HeaderArray& bytes, std::size_t start, std::size_t width, std::size_t slots,
            std::size_t at) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(start + width * at);
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(start + width * slots);
  std::copy(begin + static_cast<std::ptrdiff_t>(width), end, begin);
  std::fill(end - static_cast<std::ptrdiff_t>(width), end, std::byte{0});
}

}  // namespace

HeaderRewrite::HeaderRewrite(const HeaderArray& earlier)
    : bytes_(earlier),
      count_(Get(earlier, 0, 2)),
      earlierCount_(count_),
      base_(static_cast<std::int32_t>(HEADER_BYTES)) {
  if (count_ > SIZE_SLOTS) throw std::invalid_argument("the header describes no pack");
  endKept_ = count_ == 0 ||
             Offset(bytes_, count_) == EndOf(Offset(bytes_, count_ - 1), Size(bytes_, count_ - 1));
  if (count_ > 0) base_ = Offset(bytes_, 0);
}

void HeaderRewrite::Resize(std::size_t entry, std::int32_t size) {
  Put(bytes_, SIZES_AT + 4 * entry, 4, static_cast<std::uint32_t>(size));
}

void HeaderRewrite::Drop(std::size_t entry) {
  MoveUp(bytes_, SIZES_AT, 4, SIZE_SLOTS, entry);
  MoveUp(bytes_, NAMES_AT, NAME_BYTES, NAME_SLOTS, entry);
  MoveUp(bytes_, OFFSETS_AT, 4, OFFSET_SLOTS, entry);
  --count_;
}

void HeaderRewrite::Append(const std::string& name, std::int32_t size) {
  if (count_ >= SIZE_SLOTS) throw std::invalid_argument("a pack holds at most 128 entries");
  const std::array<std::byte, NAME_BYTES> field = NameField(name);
  std::copy(field.begin(), field.end(),
            bytes_.begin() + static_cast<std::ptrdiff_t>(NAMES_AT + NAME_BYTES * count_));
  Resize(count_, size);
  ++count_;
}

HeaderArray HeaderRewrite::Bytes() const {
  HeaderArray bytes = bytes_;
  Put(bytes, 0, 2, static_cast<std::uint32_t>(count_));
  std::int32_t offset = base_;
  for (std::size_t i = 0; i < count_; ++i) {
    Put(bytes, OFFSETS_AT + 4 * i, 4, static_cast<std::uint32_t>(offset));
    offset = EndOf(offset, Size(bytes, i));
  }
  // A pack that held no entry and still holds none keeps even its first slot.
  if (endKept_ && (count_ > 0 || earlierCount_ > 0)) {
    Put(bytes, OFFSETS_AT + 4 * count_, 4, static_cast<std::uint32_t>(offset));
  }
  return bytes;
}

}  // namespace unzrp
