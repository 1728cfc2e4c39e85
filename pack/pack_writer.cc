/*
 * Builds a pack header in memory and turns it into bytes. AppendEntry grows the offset chain one
 * entry at a time, RebaseOffsets recomputes it from another start, and HeaderBytes writes the
 * finished tables out. Names stay UTF-8 in the PackHeader and are encoded only by NameField, so a
 * name that cannot be stored is refused there and not by AppendEntry.
 */
#include "pack/pack_writer.h"

#include <stdexcept>
#include <utility>

namespace unzrp {
namespace {

// Writes fields one after another from a running position, so the order of the calls is the
// layout. It refers to the caller's array, which must outlive it.
class HeaderPutter {
 public:
  explicit HeaderPutter(std::array<std::byte, HEADER_BYTES>& bytes) : bytes_(bytes) {}

  template <std::size_t LENGTH>
  void PutLittleEndian(std::uint32_t value) {
    for (std::size_t i = 0; i < LENGTH; ++i) {
      bytes_.at(next_++) = static_cast<std::byte>((value >> (8 * i)) & 0xFFU);
    }
  }

  void PutName(const std::string& name) {
    for (const std::byte b : NameField(name)) bytes_.at(next_++) = b;
  }

 private:
  std::array<std::byte, HEADER_BYTES>& bytes_;
  std::size_t next_ = 0;
};

}  // namespace

void AppendEntry(PackHeader& header, std::string name, std::int32_t size) {
  const std::size_t i = header.entryCount;
  if (i >= SIZE_SLOTS) throw std::invalid_argument("a pack holds at most 128 entries");
  // Entry i starts where the one before it ends, which its slot already holds; the first starts
  // right after the header.
  if (i == 0) header.offsets[0] = static_cast<std::int32_t>(HEADER_BYTES);
  header.names.at(i) = std::move(name);
  header.sizes.at(i) = size;
  // RecordedEnd reads sizes[i], so the size has to be stored first. Slot i + 1 is at most 128,
  // well inside the 161 offset slots.
  header.offsets.at(i + 1) = RecordedEnd(header, i);
  header.entryCount = static_cast<std::uint16_t>(i + 1);
}

void RebaseOffsets(PackHeader& header, std::int32_t first) {
  if (header.entryCount == 0) return;
  header.offsets[0] = first;
  // Each step reads the offset the step before it wrote: sizes 10 and 20 from 0 give 0, 10, 30.
  for (std::size_t i = 0; i < header.entryCount; ++i) {
    header.offsets.at(i + 1) = RecordedEnd(header, i);
  }
}

std::array<std::byte, NAME_BYTES> NameField(const std::string& name) {
  const std::optional<std::string> encoded = EncodeName(name);
  // The limit applies to the encoded bytes, not the UTF-8: 64 characters of U+00E9 take 128 bytes
  // as UTF-8 but just fit.
  if (!encoded || encoded->size() > NAME_BYTES) {
    throw std::invalid_argument("a pack cannot store the name " + name);
  }
  std::array<std::byte, NAME_BYTES> field{};
  for (std::size_t i = 0; i < encoded->size(); ++i)
    field.at(i) = static_cast<std::byte>((*encoded)[i]);
  return field;
}

std::array<std::byte, HEADER_BYTES> HeaderBytes(const PackHeader& header) {
  std::array<std::byte, HEADER_BYTES> bytes{};
  HeaderPutter put(bytes);
  put.PutLittleEndian<2>(header.entryCount);
  for (const std::int32_t size : header.sizes)
    put.PutLittleEndian<4>(static_cast<std::uint32_t>(size));
  for (const std::string& name : header.names) put.PutName(name);
  for (const std::int32_t offset : header.offsets) {
    put.PutLittleEndian<4>(static_cast<std::uint32_t>(offset));
  }
  return bytes;
}

}  // namespace unzrp
