// Writing a pack: the header of entries stored back to back after it, as every pack is read.
//
// The first entry's data starts at HEADER_BYTES and each offset is where the entry before it
// ends, so the offsets chain; the offset slot after the last entry holds where the data ends.
// Every slot an entry does not use is zero. Offsets are 32-bit and wrap past 2 GiB, as the
// consistency rule's sums do, so a pack of more than 2 GiB still reads back whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pack/pack_header.h"

namespace unzrp {

// Adds an entry of `size` bytes named `name` (UTF-8) after the entries already in `header`,
// which must chain as AppendEntry leaves them and hold fewer than SIZE_SLOTS.
void AppendEntry(PackHeader& header, std::string name, std::int32_t size);

// The offsets of the entries in `header`, and the slot after the last, chained as AppendEntry
// chains them but from `first`: for a pack whose reader wants its data based elsewhere.
void RebaseOffsets(PackHeader& header, std::int32_t first);

// A name's field: its ISO 8859-1 bytes padded with zero bytes to NAME_BYTES. A name that
// EncodeName refuses or that is longer than NAME_BYTES once encoded: std::invalid_argument.
std::array<std::byte, NAME_BYTES> NameField(const std::string& name);

// The header's HEADER_BYTES bytes: every slot of the four tables, names encoded ISO 8859-1 and
// padded with zero bytes to NAME_BYTES. A name that EncodeName refuses or that is longer than
// NAME_BYTES once encoded cannot be stored: std::invalid_argument.
std::array<std::byte, HEADER_BYTES> HeaderBytes(const PackHeader& header);

}  // namespace unzrp
