// zrp update: files and folders into an existing pack. Each input replaces every entry of its
// name where it stands, or is appended when the pack has none; every other entry keeps its place
// and its bytes.
#include <map>
#include <set>

#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Update(const UpdateOptions& options) {
  const LockedToRewrite lock =
      LockToRewrite(options.pack, [&options] { Complain(Waiting(options.pack)); });
  if (!lock.locked) {
    Complain(lock.complaint);
    return EXIT_FAILED;
  }
  OpenedPack opened = OpenPackToRewrite(options.pack, *lock.locked);
  if (!opened.pack) {
    Complain(opened.complaint);
    return EXIT_FAILED;
  }
  std::optional<PackInput>& pack = opened.pack;
  const PackHeader& header = pack->header;
  const Gathered gathered = GatherInputs(options.folder, options.paths, pack->file->Id());
  Complain(gathered.complaints);
  if (gathered.refused) return EXIT_FAILED;
  const std::vector<Input>& inputs = gathered.inputs;

  // An input's name holds "\" only between folders, so no two inputs are blind to each other.
  std::map<std::string, const Input*> byName;
  for (const Input& input : inputs) byName.emplace(SeparatorBlind(input.name), &input);
  std::set<const Input*> replacing;
  std::vector<OutputEntry> entries;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const auto found = byName.find(SeparatorBlind(header.names[j]));
    if (found == byName.end()) {
      entries.push_back(KeptEntry(header, j));
    } else {
      // The stored spelling stays: the entry is the same, its data new.
      const Input& input = *found->second;
      entries.push_back({header.names[j], static_cast<std::int32_t>(input.facts.size), &input});
      replacing.insert(&input);
    }
  }
  for (const Input& input : inputs) {
    if (!replacing.contains(&input)) {
      entries.push_back({input.name, static_cast<std::int32_t>(input.facts.size), &input});
    }
  }
  if (entries.size() > SIZE_SLOTS) {
    const std::string most = std::to_string(SIZE_SLOTS);
    // The walk stops past SIZE_SLOTS inputs: then only that much is known.
    Complain(options.pack, inputs.size() > SIZE_SLOTS
                               ? "it would hold more than the " + most + " entries a pack holds"
                               : "it would hold " + std::to_string(entries.size()) +
                                     " entries, more than the " + most + " a pack holds");
    return EXIT_FAILED;
  }
  const PackWritten written = RewritePack(options.pack, std::move(*pack), entries);
  Complain(written.complaints);
  return written.whole ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace unzrp::zrp
