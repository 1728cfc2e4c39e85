/*
 * Walks a stored name one component at a time, growing the path it will be written at, and stops
 * at the first refusal. A refusal is a fresh verdict, so its path and folder are empty even when
 * earlier components had been accepted.
 */
#include "extract/entry_verdict.h"

#include <algorithm>
#include <filesystem>

#include "platform/files/name_rules.h"

namespace unzrp {
namespace {

EntryVerdict Refused(WriteRefusal kind, std::string reason) {
  EntryVerdict verdict;
  verdict.refusal = std::move(reason);
  verdict.kind = kind;
  return verdict;
}

EntryVerdict NameRefused(std::string_view component, std::string reason) {
  EntryVerdict verdict = Refused(WriteRefusal::NAME_RULE, std::move(reason));
  verdict.culprit = component;
  return verdict;
}

EntryVerdict Refused(WriteRefusal kind) { return Refused(kind, std::string(RefusalWords(kind))); }

}  // namespace

EntryVerdict JudgeEntry(std::string_view name) {
  if (name.empty()) return Refused(WriteRefusal::NO_NAME);
  EntryVerdict verdict;
  std::string_view last;
  for (;;) {
    const std::size_t separator = name.find_first_of("/\\");
    last = name.substr(0, separator);
    // Under no circumstances is such a component handed to the file system.
    if (std::string refusal = ComponentRefusal(last); !refusal.empty()) {
      return NameRefused(last, std::move(refusal));
    }
    if (separator != std::string_view::npos) {
      // Reached only for a component with a separator after it, which is therefore a folder; the
      // last one answers to ComponentRefusal alone.
      if (std::string refusal = FolderComponentRefusal(last); !refusal.empty()) {
        return NameRefused(last, std::move(refusal));
      }
    }
    if (!last.empty() && last != ".") {
      if (!verdict.path.empty()) {
        // The path before this component joins it: "d1//x" ends with path "d1/x" and folder "d1".
        verdict.folder = verdict.path;
        verdict.path += '/';
      }
      verdict.path += last;
    }
    if (separator == std::string_view::npos) break;
    name.remove_prefix(separator + 1);
  }
  // The loop leaves such a component out of the path, so without this test "A/" would be written
  // as a file "A".
  if (last.empty() || last == ".") return Refused(WriteRefusal::NAMES_A_FOLDER);
  return verdict;
}

std::string MissingFolderReason(const EntryVerdict& verdict) {
  std::string folder = verdict.folder;
  std::replace(folder.begin(), folder.end(), '/',
               static_cast<char>(std::filesystem::path::preferred_separator));
  return "the folder " + folder + " does not exist";
}

}  // namespace unzrp
