/*
 * Works out on an in-memory listing what an extraction leaves behind and what a check reports.
 * PredictExtraction copies the starting tree and takes the entries in order: NameRefusal judges
 * the name alone, then Resolver walks the tree to a target or a reason. The resolver shares that
 * one tree, so what an entry creates is there for the entries after it. PredictCheck needs no tree
 * and goes by names, offsets and lengths.
 */
#include "tests/model/outcome_model.h"

#include <algorithm>
#include <deque>
#include <iterator>

namespace unzrp::testing::model {
namespace {

constexpr std::size_t CHUNK = 4096;
constexpr int MOST_LINKS = 40;  // what Linux follows in one lookup
constexpr int READ_FAILURE = 255;
constexpr int ZRP_PROBLEMS = 1;  // extract: entries skipped; check: problems found
constexpr int ZRP_FAILED = 2;
constexpr const char* READ_ERROR = "Error reading from stream";

// Empty parts are kept: "a//b/" gives "a", "", "b", "", and an empty path gives one empty part.
// NameRefusal relies on this to see a trailing slash.
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t slash = path.find('/');
    parts.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    path.remove_prefix(slash + 1);
  }
}

std::string Slashed(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The file an entry is written to, or no path and the reason none is.
struct Target {
  std::string path;
  std::string reason;
};

Target Refused(std::string reason) { return {{}, std::move(reason)}; }

// Holds references to the tree, the placement and the caller, so these must outlive it. Resolve
// may add folders to the tree, but it leaves creating the file to PredictExtraction.
class Resolver {
 public:
  Resolver(Listing& tree, const Placement& where, bool makeFolders, const Caller& caller)
      : tree_(tree), where_(where), makeFolders_(makeFolders), caller_(caller) {}

  Target Resolve(std::string_view path) {
    struct Step {
      std::string text;
      // Decides whether a missing folder may be made: parts put in from a link's target carry
      // false and are refused instead.
      bool ofName;  // a component of the entry's name, not of a link's target
    };
    std::deque<Step> rest;
    const std::vector<std::string> parts = Split(path);
    std::transform(parts.begin(), parts.end(), std::back_inserter(rest),
                   [](const std::string& part) {
                     return Step{part, true};
                   });
    // The folders from the chosen one down to where the walk stands: links are resolved from
    // there, and ".." goes back up them, never above the first.
    std::vector<std::string> at = {where_.folder};
    int links = 0;
    while (!rest.empty()) {
      // Taken before the pop and again on each round, so a final link to "d/f" makes "f" the last
      // part in its place.
      const bool last = rest.size() == 1;
      const Step step = rest.front();
      rest.pop_front();
      if (step.text.empty() || step.text == "." || step.text == "..") {
        if (step.text == "..") {
          if (at.size() == 1) return Refused("a link on its way leads out of the folder");
          at.pop_back();
        }
        // A path ending in an empty, "." or ".." part stands on a folder, as when a link's target
        // is "d/".
        if (last) return Refused(Join(at) + " is a folder");
        continue;
      }
      const std::string here = Join(at) + "/" + step.text;
      const auto found = tree_.find(here);
      if (found == tree_.end()) {
        // This holds for a link's target too: a final link to a missing "new" makes the entry
        // create "new", and the link stays.
        if (last) return {here, {}};
        if (!makeFolders_ || !step.ofName) return Refused(here + " is missing");
        // With umask 022 the folder gets 0755. It is empty, so the next part of the name will be
        // missing as well.
        tree_.emplace(here, ItemOf(Kind::FOLDER, 0777U & ~caller_.umask));
        at.push_back(step.text);
        continue;
      }
      const Item& item = found->second;
      if (item.kind == Kind::LINK) {
        // The 40th link is still followed and the 41st refused, which also ends a link that points
        // to itself.
        if (++links > MOST_LINKS) return Refused("too many links on its way");
        if (item.content.starts_with('/') || item.content.starts_with(ROOT_MARK)) {
          return Refused(here + " is an absolute link");
        }
        const std::vector<std::string> target = Split(item.content);
        // Pushing the parts to the front in reverse keeps their order: target "x/y" before a
        // remaining "z" leaves x, y, z. The link's own name is not added to the walk, so the
        // target is resolved from the folder holding the link.
        std::transform(target.rbegin(), target.rend(), std::front_inserter(rest),
                       [](const std::string& part) {
                         return Step{part, false};
                       });
        continue;
      }
      if (item.kind == Kind::FOLDER) {
        at.push_back(step.text);
        if (last) return Refused(here + " is a folder");
        continue;
      }
      if (!last) return Refused(here + " is not a folder");
      return Existing(here, item);
    }
    return Refused("nothing to resolve");
  }

 private:
  static std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
      if (!path.empty()) path += '/';
      path += part;
    }
    return path;
  }

  Target Existing(const std::string& path, const Item& item) const {
    switch (item.kind) {
      case Kind::FILE:
        if (item.links > 1) return Refused(path + " has other names (hard links)");
        if (path == where_.pack) return Refused(path + " is the pack being read");
        // Mode 0444 is refused for everyone, root included. Mode 0020 passes this test, and then
        // only root may write it.
        if ((item.mode & 0222U) == 0) return Refused(path + " has no write permission bit");
        if (!caller_.root && (item.mode & 0200U) == 0)
          return Refused(path + " is not ours to write");
        return {path, {}};
      case Kind::FIFO:
        return Refused(path + " is a FIFO");
      case Kind::SOCKET:
        return Refused(path + " is a socket");
      case Kind::DEVICE:
        return Refused(path + " is a device");
      // Resolve deals with folders and links before it calls this, so neither kind arrives here.
      default:
        return Refused(path + " cannot be written");
    }
  }

  Listing& tree_;
  const Placement& where_;
  bool makeFolders_;
  const Caller& caller_;
};

}  // namespace

std::string NameRefusal(std::string_view name) {
  if (name.empty()) return "its name is empty";
  const std::vector<std::string> parts = Split(Slashed(name));
  if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
    return "its name has a \"..\" component";
  }
  // "a/" ends in an empty part and is refused, while the empty first part of "/a" is allowed and
  // the walk passes over it.
  if (parts.back().empty() || parts.back() == ".") return "its name names a folder";
  return {};
}

Outcome PredictExtraction(const ModelPack& pack, const Listing& start, const Placement& where,
                          Program program, const Caller& caller) {
  Outcome outcome;
  outcome.tree = start;
  const bool zrp = program != Program::UNZRP;
  if (pack.shape == PackShape::CUT_IN_HEADER) {
    outcome.status = zrp ? ZRP_FAILED : READ_FAILURE;
    if (!zrp) outcome.err = READ_ERROR;
    return outcome;
  }
  if (pack.shape != PackShape::PACK) {
    outcome.status = zrp ? ZRP_FAILED : 0;
    return outcome;
  }
  // Bound to the outcome's copy of the tree, not to the start, so it must be made after that copy.
  Resolver resolver(outcome.tree, where, program == Program::ZRP_EXTRACT_MKDIRS, caller);
  std::size_t skipped = 0;
  for (const PackEntry& entry : pack.entries) {
    const std::string reason = NameRefusal(entry.name);
    const Target target = reason.empty() ? resolver.Resolve(Slashed(entry.name)) : Refused(reason);
    const bool whole = static_cast<std::int64_t>(entry.data.size()) == entry.length;
    if (target.path.empty()) {
      ++skipped;
      outcome.verdicts.push_back("not written: " + Printable(target.reason));
    } else {
      // An existing file keeps its own mode and link count; only a new one takes the mode given
      // here, 0644 with umask 022.
      const auto [file, created] =
          outcome.tree.try_emplace(target.path, ItemOf(Kind::FILE, 0666U & ~caller.umask));
      // Mode 04755 becomes 0755; the sticky bit is left alone.
      if (!created) file->second.mode &= ~06000U;
      // With 10000 bytes before the pack ends, two chunks are kept, 8192 bytes; with fewer than
      // 4096 the file is left empty.
      file->second.content =
          whole ? entry.data : entry.data.substr(0, entry.data.size() / CHUNK * CHUNK);
      outcome.verdicts.push_back("written to " + Printable(target.path));
    }
    // This ends the run even when the entry was refused, and its status replaces the one for
    // skipped entries. Later entries get no verdict, so verdicts can be shorter than the pack's
    // entries.
    if (!whole) {
      outcome.verdicts.back() += "; the pack ends inside its data";
      outcome.status = zrp ? ZRP_FAILED : READ_FAILURE;
      if (!zrp) outcome.err = READ_ERROR;
      return outcome;
    }
  }
  // Skipped entries change only zrp's status; unzrp still ends with 0.
  outcome.status = zrp && skipped > 0 ? ZRP_PROBLEMS : 0;
  return outcome;
}

CheckOutcome PredictCheck(const ModelPack& pack) {
  CheckOutcome outcome;
  if (pack.shape != PackShape::PACK) {
    outcome.status = ZRP_FAILED;
    return outcome;
  }
  // In a folder that holds nothing, only the entries of one component are written: a later entry
  // whose first folder is one of their files is never written.
  std::set<std::string> files;
  for (std::size_t j = 0; j < pack.entries.size(); ++j) {
    const PackEntry& entry = pack.entries[j];
    // An entry at 100 of length 50 in a pack of 120 bytes ends at 150 and is cut short. Unlike an
    // extraction, the loop goes on, and one entry can be in both sets.
    if (entry.start + entry.length > pack.bytes) outcome.cutShort.insert(j);
    if (!NameRefusal(entry.name).empty()) {
      outcome.neverWritten.insert(j);
      continue;
    }
    std::vector<std::string> parts = Split(Slashed(entry.name));
    // "./a//b" comes down to "a", "b". NameRefusal has made sure the last part is a real one, so
    // the list is never empty and front() is valid.
    std::erase_if(parts, [](const std::string& part) { return part.empty() || part == "."; });
    if (parts.size() == 1) {
      files.insert(parts.front());
    } else if (files.contains(parts.front())) {
      // Order matters: "a" followed by "a/b" reports the second, but "a/b" followed by "a" reports
      // neither.
      outcome.neverWritten.insert(j);
    }
  }
  outcome.status = outcome.cutShort.empty() && outcome.neverWritten.empty() ? 0 : ZRP_PROBLEMS;
  return outcome;
}

}  // namespace unzrp::testing::model
