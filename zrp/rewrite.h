// Rewriting a pack in place, for update and remove. The pack must be whole: a regular file whose
// header is consistent and whose data is all there, since a rewrite never repairs a pack
// silently. The new pack is written beside it as create writes one, with the data of every entry
// kept copied from it, and takes its place once whole. Its header is the earlier one, changed
// only where an entry changed (pack/header_rewrite.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "zrp/pack_input.h"
#include "zrp/pack_output.h"

namespace unzrp::zrp {

// The pack, opened to be rewritten; none, with the complaint, when it is no pack, not a regular
// file, or cut short.
OpenedPack OpenPackToRewrite(const std::string& path);

// Entry j of the pack, kept with its name, its size and its data.
OutputEntry KeptEntry(const PackHeader& header, std::size_t j);

// Writes `header` and the data of `entries` over the pack at `path` (through a link, over the file
// it leads to). The bytes after the pack's last entry are not kept; once the pack is written, a
// note says how many there were.
PackWritten RewritePack(const std::string& path, PackInput pack,
                        const std::array<std::byte, HEADER_BYTES>& header,
                        const std::vector<OutputEntry>& entries);

}  // namespace unzrp::zrp
