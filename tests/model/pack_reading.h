// A pack as the model reads it from its bytes, apart from the program's own reader. Little-endian
// throughout; the header is 9478 bytes: the entry count (2 bytes, unsigned) at 0, 128 sizes
// (signed 32-bit) at 2, 130 name fields of 64 bytes at 514, 161 offsets (signed 32-bit) at 8834.
// A name is its field's bytes before the first zero byte, ISO 8859-1. The header is consistent
// when offsets[i-1] + sizes[i-1] == offsets[i] (wrapping 32-bit sums) for 1 <= i < count; a count
// above 128 is no pack. Entry 0's data starts at 9478 and each further entry's right after the
// one before; a size of zero or less takes no byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp::testing::model {

enum class PackShape { CUT_IN_HEADER, TOO_MANY_ENTRIES, INCONSISTENT, PACK };

struct PackEntry {
  std::string storedName;  // the field's bytes, ISO 8859-1
  std::string name;        // the same as UTF-8
  std::int32_t size = 0;
  std::int64_t start = 0;   // where its data starts in the pack
  std::int64_t length = 0;  // how many bytes of the pack it takes
  std::string data;         // those bytes, as far as the pack holds them
};

struct ModelPack {
  PackShape shape = PackShape::PACK;
  unsigned count = 0;              // as the header says
  std::vector<PackEntry> entries;  // every entry, when the shape is PACK
  std::int64_t bytes = 0;          // the pack's length
};

ModelPack ReadModelPack(std::string_view bytes);

}  // namespace unzrp::testing::model
