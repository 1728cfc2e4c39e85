// zrp list: the entries as the header stores them. Only the header is read.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "pack/shown_text.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {
namespace {

// Puts spaces before the text to right-align it: "42" in width 5 gets three. The min keeps the
// unsigned subtraction from wrapping when the text is wider than the column; such text is returned
// unchanged.
std::string PaddedLeft(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Goes over the entries twice, since the size column's width must be known before the first row is
// written. With nothing shown, only the line "0 entries, 0 bytes" remains.
std::string Table(const PackHeader& header, const std::vector<bool>& shown) {
  std::size_t sizeWidth = 1;
  std::int64_t total = 0;
  std::size_t count = 0;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (!shown[j]) continue;
    sizeWidth = std::max(sizeWidth, std::to_string(header.sizes[j]).size());
    total += DataSize(header, j);
    ++count;
  }
  // Taken from the entry count, so the column is equally wide whichever entries are shown: 10
  // entries give width 2, though the last index is 9.
  const std::size_t indexWidth = std::to_string(header.entryCount).size();
  std::string text;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (!shown[j]) continue;
    text += PaddedLeft(std::to_string(j), indexWidth) + "  " +
            PaddedLeft(std::to_string(header.sizes[j]), sizeWidth) + "  " +
            ShownText(header.names[j]) + "\n";
  }
  text += std::to_string(count) + (count == 1 ? " entry, " : " entries, ") + std::to_string(total) +
          (total == 1 ? " byte\n" : " bytes\n");
  return text;
}

// ordered_json keeps the keys in the order written here. "index" is the entry's place in the pack,
// so it can jump where entries are left out; "offset" is computed by DataStart, while
// "stored_offset" is the header's own number.
std::string Json(const PackHeader& header, const std::vector<bool>& shown) {
  auto entries = nlohmann::ordered_json::array();
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (!shown[j]) continue;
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
  // One selection serves all the packs, and its missing names are told once, after the last.
  NameSelection selection(options.names);
  int status = EXIT_DONE;
  for (std::size_t p = 0; p < options.packs.size(); ++p) {
    const std::string& path = options.packs[p];
    const OpenedPack opened = OpenPack(path);
    if (!opened.pack) {
      Complain(opened.complaint);
      // A pack that fails to open does not stop the others. Taking the maximum keeps the highest
      // status met, so the order of the status values matters.
      status = std::max(status, StatusOf(opened));
      continue;
    }
    const PackHeader& header = opened.pack->header;
    std::vector<bool> shown(header.entryCount);
    for (std::size_t j = 0; j < header.entryCount; ++j) {
      shown[j] = selection.Selects(header.names[j]);
    }
    // Several packs' tables each under the pack's name, as ls shows several folders; JSON stays
    // one array per pack, one after another.
    std::string heading;
    if (options.packs.size() > 1 && !options.json) {
      if (p > 0) heading += '\n';
      heading += ShownText(path);
      heading += ":\n";
    }
    // If standard output fails, later packs are not opened.
    if (!Print(heading + (options.json ? Json(header, shown) : Table(header, shown)))) {
      return EXIT_SYSTEM;
    }
  }
  if (ComplainOfMissing(selection.Missing())) status = std::max(status, EXIT_PROBLEMS);
  return status;
}

}  // namespace unzrp::zrp
