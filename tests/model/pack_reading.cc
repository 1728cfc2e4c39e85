/*
 * Turns a pack's bytes into a ModelPack and reports damage through its shape instead of throwing.
 * The checks run in order (header length, entry count, offset chain) and each failure returns at
 * once, so entries are filled only for a pack that passes them all. Where the data lies comes from
 * adding up lengths after the header; the stored offsets serve the chain check alone.
 */
#include "tests/model/pack_reading.h"

#include <algorithm>

namespace unzrp::testing::model {
namespace {

constexpr std::size_t HEADER = 9478;
constexpr std::size_t SIZES_AT = 2;
constexpr std::size_t NAMES_AT = 514;
constexpr std::size_t OFFSETS_AT = 8834;
constexpr std::size_t FIELD = 64;
constexpr unsigned MOST_ENTRIES = 128;

std::uint32_t Unsigned(std::string_view bytes, std::size_t at, std::size_t length) {
  std::uint32_t value = 0;
  // Runs from the last byte down, so the first ends up least significant: 06 25 gives 0x25, then
  // 0x2506, which is 9478.
  for (std::size_t i = length; i-- > 0;) {
    value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::uint32_t Size(std::string_view bytes, std::size_t i) {
  return Unsigned(bytes, SIZES_AT + 4 * i, 4);
}

std::uint32_t Offset(std::string_view bytes, std::size_t i) {
  return Unsigned(bytes, OFFSETS_AT + 4 * i, 4);
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string text;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // 0x80 to 0xFF take two UTF-8 bytes: 0xC9 becomes 0xC3, then 0x89.
      text += static_cast<char>(0xC0U | (byte >> 6U));
      text += static_cast<char>(0x80U | (byte & 0x3FU));
    }
  }
  return text;
}

}  // namespace

ModelPack ReadModelPack(std::string_view bytes) {
  ModelPack pack;
  pack.bytes = static_cast<std::int64_t>(bytes.size());
  if (bytes.size() < HEADER) {
    pack.shape = PackShape::CUT_IN_HEADER;
    return pack;
  }
  pack.count = Unsigned(bytes, 0, 2);
  if (pack.count > MOST_ENTRIES) {
    pack.shape = PackShape::TOO_MANY_ENTRIES;
    return pack;
  }
  for (std::size_t i = 1; i < pack.count; ++i) {
    // Unsigned arithmetic wraps as the 32-bit sum does.
    if (Offset(bytes, i - 1) + Size(bytes, i - 1) != Offset(bytes, i)) {
      pack.shape = PackShape::INCONSISTENT;
      return pack;
    }
  }
  auto start = static_cast<std::int64_t>(HEADER);
  for (std::size_t i = 0; i < pack.count; ++i) {
    PackEntry entry;
    const std::string_view field = bytes.substr(NAMES_AT + FIELD * i, FIELD);
    entry.storedName = field.substr(0, field.find('\0'));
    entry.name = Latin1ToUtf8(entry.storedName);
    entry.size = static_cast<std::int32_t>(Size(bytes, i));
    entry.start = start;
    entry.length = std::max<std::int64_t>(entry.size, 0);
    // A pack cut short keeps its later entries, with empty data. Without this check substr would
    // throw for a start past the end; a partly present entry is shortened by substr itself.
    if (start < pack.bytes) {
      entry.data =
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.length));
    }
    start += entry.length;
    pack.entries.push_back(std::move(entry));
  }
  return pack;
}

}  // namespace unzrp::testing::model
