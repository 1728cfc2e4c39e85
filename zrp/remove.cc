// zrp remove: entries out of a pack, by name; every other entry keeps its order and its bytes.
// A NAME that is in no entry stops the whole removal, so that a typing mistake never leaves a
// pack with some of the entries gone.
#include <utility>

#include "pack/header_rewrite.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Remove(const RemoveOptions& options) {
  PackToRewrite target =
      OpenToRewrite(options.pack, [&options] { Complain(Waiting(options.pack)); });
  if (!target.opened.pack) {
    Complain(target.opened.complaint);
    return target.status;
  }
  PackInput pack = std::move(*target.opened.pack);
  const PackHeader& header = pack.header;
  NameSelection selection(options.names);
  std::vector<OutputEntry> entries;
  HeaderRewrite rewritten(pack.headerBytes);
  for (std::size_t j = header.entryCount; j-- > 0;) {
    if (selection.Selects(header.names[j])) {
      rewritten.Drop(j);
    } else {
      entries.insert(entries.begin(), KeptEntry(header, j));
    }
  }
  if (ComplainOfMissing(selection.Missing())) return EXIT_PROBLEMS;
  const PackWritten written =
      RewritePack(options.pack, std::move(pack), rewritten.Bytes(), entries);
  Complain(written.complaints);
  return written.whole ? EXIT_DONE : EXIT_SYSTEM;
}

}  // namespace unzrp::zrp
