#include "zrp/rewrite.h"

namespace unzrp::zrp {

OpenedPack OpenPackToRewrite(const std::string& path) {
  OpenedPack opened = OpenPack(path);
  const std::optional<PackInput>& pack = opened.pack;
  if (!pack) return opened;
  if (!pack->fileSize) {
    return {
        std::nullopt, {path, "is not a regular file, which a pack must be to be rewritten"}, true};
  }
  const PackHeader& header = pack->header;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (DataStart(header, j) + DataSize(header, j) > *pack->fileSize) {
      return {std::nullopt, {path, EndsInsideEntry(*pack, j)}, true};
    }
  }
  return opened;
}

OutputEntry KeptEntry(const PackHeader& header, std::size_t j) {
  return {header.names.at(j), header.sizes.at(j), nullptr, DataStart(header, j)};
}

PackWritten RewritePack(const std::string& path, PackInput pack,
                        const std::array<std::byte, HEADER_BYTES>& header,
                        const std::vector<OutputEntry>& entries) {
  const std::int64_t dropped = *pack.fileSize - DataStart(pack.header, pack.header.entryCount);
  PackWritten written = WritePack(path, header, entries, std::move(pack));
  if (written.whole && dropped > 0) {
    written.complaints.push_back({path, "the " + std::to_string(dropped) +
                                            (dropped == 1 ? " byte" : " bytes") +
                                            " after the last entry are dropped"});
  }
  return written;
}

}  // namespace unzrp::zrp
