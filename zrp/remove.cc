// zrp remove: entries out of a pack, by name; every other entry keeps its order and its bytes.
// A NAME that is in no entry stops the whole removal, so that a typing mistake never leaves a
// pack with some of the entries gone.
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Remove(const RemoveOptions& options) {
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
  const PackHeader& header = opened.pack->header;
  NameSelection selection(options.names);
  std::vector<OutputEntry> entries;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    if (!selection.Selects(header.names[j])) entries.push_back(KeptEntry(header, j));
  }
  const std::vector<std::string> missing = selection.Missing();
  if (!missing.empty()) {
    for (const std::string& name : missing) Complain(name, "is not in the pack");
    return EXIT_FAILED;
  }
  const PackWritten written = RewritePack(options.pack, std::move(*opened.pack), entries);
  Complain(written.complaints);
  return written.whole ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace unzrp::zrp
