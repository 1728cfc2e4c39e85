// zrp update: files and folders into an existing pack. Each input replaces every entry of its
// name where it stands, or is appended when the pack has none; every other entry keeps its place
// and its bytes.
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "pack/header_rewrite.h"
#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/listed_paths.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {
namespace {

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// What an appended input was most likely meant to replace: a stored name that differs from its
// only in case, or that is its name without the folders that lead to it, which -C would take off.
std::string HintFor(const PackHeader& header, const Input& input, const std::string& folder) {
  const std::string blind = SeparatorBlind(input.name);
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string stored = SeparatorBlind(header.names[j]);
    if (LowerAscii(stored) == LowerAscii(blind)) {
      return "; the pack holds " + Quoted(header.names[j]) + ", which differs only in case";
    }
    if (blind.size() > stored.size() && blind.ends_with("/" + stored)) {
      const std::string leading = blind.substr(0, blind.size() - stored.size() - 1);
      return "; -C " + PathInFolder(folder, leading) + " would replace " + Quoted(header.names[j]);
    }
  }
  return {};
}

// The entries of the updated pack, in their order, and what is told once it is written: an
// append where a replacement was meant is easy to miss.
struct Planned {
  std::vector<OutputEntry> entries;
  std::vector<Complaint> notes;
};

Planned Plan(const PackHeader& header, const std::vector<Input>& inputs,
             const UpdateOptions& options) {
  // An input's name holds "\" only between folders, so no two inputs are blind to each other.
  std::map<std::string, const Input*> byName;
  for (const Input& input : inputs) byName.emplace(SeparatorBlind(input.name), &input);
  std::set<const Input*> replacing;
  Planned plan;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const auto found = byName.find(SeparatorBlind(header.names[j]));
    if (found == byName.end()) {
      plan.entries.push_back(KeptEntry(header, j));
      continue;
    }
    // The stored spelling stays: the entry is the same, its data new.
    const Input& input = *found->second;
    plan.entries.push_back({header.names[j], static_cast<std::int32_t>(input.facts.size), &input});
    replacing.insert(&input);
    if (options.verbose)
      plan.notes.push_back({options.pack, "replaced " + Quoted(header.names[j])});
  }
  for (const Input& input : inputs) {
    if (replacing.contains(&input)) continue;
    plan.entries.push_back({input.name, static_cast<std::int32_t>(input.facts.size), &input});
    plan.notes.push_back({options.pack, "appended " + Quoted(input.name) +
                                            ": the pack holds no entry of that name" +
                                            HintFor(header, input, options.folder)});
  }
  return plan;
}

}  // namespace

int Update(const UpdateOptions& options) {
  PackToRewrite target =
      OpenToRewrite(options.pack, [&options] { Complain(Waiting(options.pack)); });
  if (!target.opened.pack) {
    Complain(target.opened.complaint);
    return target.status;
  }
  PackInput pack = std::move(*target.opened.pack);
  const PackHeader& header = pack.header;
  const ListedPaths paths = AllPaths(options.paths, options.filesFrom, options.nullEnded);
  if (!paths.reason.empty()) {
    Complain(paths.source, paths.reason);
    return EXIT_SYSTEM;
  }
  const Gathered gathered = GatherInputs(options.folder, paths.paths, pack.file->Id());
  Complain(gathered.complaints);
  if (gathered.refused) return gathered.systemFailed ? EXIT_SYSTEM : EXIT_NO_PACK;
  const std::vector<Input>& inputs = gathered.inputs;

  Planned plan = Plan(header, inputs, options);
  const std::vector<OutputEntry>& entries = plan.entries;
  if (entries.size() > SIZE_SLOTS) {
    const std::string most = std::to_string(SIZE_SLOTS);
    // The walk stops past SIZE_SLOTS inputs: then only that much is known.
    Complain(options.pack, inputs.size() > SIZE_SLOTS
                               ? "it would hold more than the " + most + " entries a pack holds"
                               : "it would hold " + std::to_string(entries.size()) +
                                     " entries, more than the " + most + " a pack holds");
    return EXIT_NO_PACK;
  }
  HeaderRewrite rewritten(pack.headerBytes);
  for (std::size_t j = 0; j < entries.size(); ++j) {
    if (j >= header.entryCount) {
      rewritten.Append(entries[j].name, entries[j].size);
    } else if (entries[j].input != nullptr) {
      rewritten.Resize(j, entries[j].size);
    }
  }
  const PackWritten written =
      RewritePack(options.pack, std::move(pack), rewritten.Bytes(), entries);
  Complain(written.complaints);
  if (written.whole) Complain(plan.notes);
  return written.whole ? EXIT_DONE : EXIT_SYSTEM;
}

}  // namespace unzrp::zrp
