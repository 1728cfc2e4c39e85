// The pack header: 9478 bytes of four tables in front of the entries' data.
//
//   offset 0     2 bytes     entry count, unsigned
//   offset 2     128 x int32 sizes
//   offset 514   130 x 64    names, ISO 8859-1, cut at the first zero byte
//   offset 8834  161 x int32 offsets, used only to check that the entries chain
//   offset 9478  the data of entry 0, 1, ... back to back
//
// The layout is written up byte by byte in docs/format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pack/stream.h"

namespace unzrp {

inline constexpr std::size_t SIZE_SLOTS = 128;
inline constexpr std::size_t NAME_SLOTS = 130;
inline constexpr std::size_t OFFSET_SLOTS = 161;
inline constexpr std::size_t NAME_BYTES = 64;
inline constexpr std::size_t HEADER_BYTES =
    2 + SIZE_SLOTS * 4 + NAME_SLOTS * NAME_BYTES + OFFSET_SLOTS * 4;
static_assert(HEADER_BYTES == 9478);

struct PackHeader {
  std::uint16_t entryCount = 0;
  std::array<std::int32_t, SIZE_SLOTS> sizes{};
  std::array<std::string, NAME_SLOTS> names;  // UTF-8 text of the stored ISO 8859-1 names
  std::array<std::int32_t, OFFSET_SLOTS> offsets{};
};

// Reads exactly HEADER_BYTES from the stream, which is left at the first byte of entry 0's data.
// Throws StreamError when the stream ends first.
PackHeader ReadPackHeader(InputStream& pack);

// A name field holds ISO 8859-1 bytes up to the first zero byte (all 64 when there is none);
// each byte is the code point of the same value. Returns that text as UTF-8.
std::string DecodeName(std::span<const std::byte> field);

// The other way: the ISO 8859-1 bytes of UTF-8 text, one byte per character. None when the text
// is not UTF-8 or holds a character above U+00FF. The length is not checked here.
std::optional<std::string> EncodeName(std::string_view text);

// True when every entry in use starts where the one before it ends:
// offsets[i-1] + sizes[i-1] == offsets[i] in wrapping 32-bit arithmetic, for 1 <= i < entryCount.
// A count above SIZE_SLOTS cannot be described by the tables, so such a header is never consistent.
bool HeaderIsConsistent(const PackHeader& header);

// Where the offset table says entry i's data ends: offsets[i] + sizes[i], wrapping in 32 bits as
// the consistency rule adds them.
std::int32_t RecordedEnd(const PackHeader& header, std::size_t i);

}  // namespace unzrp
