// zrp list: the entries as the header stores them. Only the header is read.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "extract/shown_text.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {
namespace {

std::string PaddedLeft(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

std::string Table(const PackHeader& header) {
  std::size_t sizeWidth = 1;
  std::int64_t total = 0;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    sizeWidth = std::max(sizeWidth, std::to_string(header.sizes[j]).size());
    total += DataSize(header, j);
  }
  const std::size_t indexWidth = std::to_string(header.entryCount).size();
  std::string text;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    text += PaddedLeft(std::to_string(j), indexWidth) + "  " +
            PaddedLeft(std::to_string(header.sizes[j]), sizeWidth) + "  " +
            ShownText(header.names[j]) + "\n";
  }
  text += std::to_string(header.entryCount) + (header.entryCount == 1 ? " entry, " : " entries, ") +
          std::to_string(total) + (total == 1 ? " byte\n" : " bytes\n");
  return text;
}

std::string Json(const PackHeader& header) {
  auto entries = nlohmann::ordered_json::array();
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    entries.push_back({{"index", j},
                       {"name", header.names[j]},
                       {"size", header.sizes[j]},
                       {"offset", DataStart(header, j)},
                       {"stored_offset", header.offsets[j]}});
  }
  return entries.dump(2) + "\n";
}

}  // namespace

int List(const ListOptions& options) {
  const std::optional<PackInput> pack = OpenPack(options.pack);
  if (!pack) return EXIT_FAILED;
  Print(options.json ? Json(pack->header) : Table(pack->header));
  return EXIT_DONE;
}

}  // namespace unzrp::zrp
