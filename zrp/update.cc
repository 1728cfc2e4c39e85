// zrp update: files and folders into an existing pack. Each input replaces every entry of its
// name where it stands, or is appended when the pack has none; every other entry keeps its place
// and its bytes.
#include <map>
#include <set>

#include "pack/header_rewrite.h"
#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/listed_paths.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Update(const UpdateOptions& options) {
  std::optional<PackInput> pack = OpenPackToRewrite(options.pack);
  if (!pack) return EXIT_FAILED;
  const PackHeader& header = pack->header;
  const std::optional<std::vector<std::string>> paths =
      AllPaths(options.paths, options.filesFrom, options.nullEnded);
  if (!paths) return EXIT_FAILED;
  const std::optional<std::vector<Input>> inputs =
      GatherInputs(options.folder, *paths, pack->file->Id());
  if (!inputs) return EXIT_FAILED;

  // An input's name holds "\" only between folders, so no two inputs are blind to each other.
  std::map<std::string, const Input*> byName;
  for (const Input& input : *inputs) byName.emplace(SeparatorBlind(input.name), &input);
  std::set<const Input*> replacing;
  std::vector<OutputEntry> entries;
  HeaderRewrite rewritten(pack->headerBytes);
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const auto found = byName.find(SeparatorBlind(header.names[j]));
    if (found == byName.end()) {
      entries.push_back(KeptEntry(header, j));
    } else {
      // The stored spelling stays: the entry is the same, its data new.
      const Input& input = *found->second;
      entries.push_back({header.names[j], static_cast<std::int32_t>(input.facts.size), &input});
      rewritten.Resize(j, entries.back().size);
      replacing.insert(&input);
    }
  }
  for (const Input& input : *inputs) {
    if (!replacing.contains(&input)) {
      entries.push_back({input.name, static_cast<std::int32_t>(input.facts.size), &input});
    }
  }
  if (entries.size() > SIZE_SLOTS) {
    Complain(options.pack, "it would hold " + std::to_string(entries.size()) +
                               " entries, more than the " + std::to_string(SIZE_SLOTS) +
                               " a pack holds");
    return EXIT_FAILED;
  }
  for (std::size_t j = header.entryCount; j < entries.size(); ++j) {
    rewritten.Append(entries[j].name, entries[j].size);
  }
  return RewritePack(options.pack, std::move(*pack), rewritten.Bytes(), entries);
}

}  // namespace unzrp::zrp
