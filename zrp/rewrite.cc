#include "zrp/rewrite.h"

#include "zrp/commands.h"
#include "zrp/messages.h"

namespace unzrp::zrp {

std::optional<PackInput> OpenPackToRewrite(const std::string& path) {
  std::optional<PackInput> pack = OpenPack(path);
  if (!pack) return std::nullopt;
  if (!pack->fileSize) {
    Complain(path, "is not a regular file, which a pack must be to be rewritten");
    return std::nullopt;
  }
  const PackHeader& header = pack->header;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (DataStart(header, j) + DataSize(header, j) > *pack->fileSize) {
      Complain(path, EndsInsideEntry(*pack, j));
      return std::nullopt;
    }
  }
  return pack;
}

OutputEntry KeptEntry(const PackHeader& header, std::size_t j) {
  return {header.names.at(j), header.sizes.at(j), nullptr, DataStart(header, j)};
}

int RewritePack(const std::string& path, PackInput pack, const std::vector<OutputEntry>& entries) {
  const std::int64_t dropped = *pack.fileSize - DataStart(pack.header, pack.header.entryCount);
  if (!WritePack(path, entries, std::move(pack))) return EXIT_FAILED;
  if (dropped > 0) {
    Complain(path, "the " + std::to_string(dropped) + (dropped == 1 ? " byte" : " bytes") +
                       " after the last entry are dropped");
  }
  return EXIT_DONE;
}

}  // namespace unzrp::zrp
