// The pack that create, update and remove write: the header their entries are given, then each
// entry's data, from a
// gathered input or from the pack being rewritten. It goes to a replacing file
// (platform/files/replacing_file.h), which takes PACK's place only once whole: a failure leaves
// an earlier PACK as it was, and no partial file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zrp/inputs.h"
#include "zrp/messages.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {

struct OutputEntry {
  std::string name;               // UTF-8, as stored
  std::int32_t size = 0;          // as the header stores it
  const Input* input = nullptr;   // the data is this file's; otherwise the earlier pack's
  std::int64_t earlierStart = 0;  // where the data starts in the earlier pack
};

struct PackWritten {
  bool whole = false;
  // Why it was not written (none when a stop signal came first: the program then stops without
  // a word), or notes on one that was.
  std::vector<Complaint> complaints;
};

// The header create gives its entries, in their order: chained from `base` as the pack writer
// chains them (pack/pack_writer.h).
std::array<std::byte, HEADER_BYTES> CreatedHeader(const std::vector<OutputEntry>& entries,
                                                  std::int32_t base);

// Writes `header`, then the data of `entries`, which it describes in their order, to `packPath`.
// Data not from an input is copied from `earlier`, which stands
// where OpenPack leaves it and is read strictly forward: such entries come in the order of their
// data there. It is closed before PACK is replaced, so that PACK may be its file.
PackWritten WritePack(const std::string& packPath,
                      const std::array<std::byte, HEADER_BYTES>& header,
                      const std::vector<OutputEntry>& entries,
                      std::optional<PackInput> earlier = std::nullopt);

}  // namespace unzrp::zrp
