// zrp create: a pack of files and folders, which unzrp extracts back byte for byte.
//
// Everything is gathered and checked first; only a set of inputs that makes a pack unzrp can
// extract whole is written, to a temporary file that replaces PACK once complete.
#include <algorithm>
#include <iterator>

#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/messages.h"
#include "zrp/pack_output.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Create(const CreateOptions& options) {
  const LockedToRewrite lock =
      LockToRewrite(options.pack, [&options] { Complain(Waiting(options.pack)); });
  if (!lock.locked) {
    Complain(lock.complaint);
    return EXIT_FAILED;
  }
  std::optional<FileId> packId;
  if (lock.locked->look == PackLook::LOCKED) packId = lock.locked->id;
  const Gathered gathered = GatherInputs(options.folder, options.paths, packId);
  Complain(gathered.complaints);
  if (gathered.refused) return EXIT_FAILED;
  const std::vector<Input>& inputs = gathered.inputs;
  if (inputs.size() > SIZE_SLOTS) {
    Complain(options.pack,
             "the inputs are more than the " + std::to_string(SIZE_SLOTS) + " files a pack holds");
    return EXIT_FAILED;
  }
  std::vector<OutputEntry> entries;
  std::transform(inputs.begin(), inputs.end(), std::back_inserter(entries), [](const Input& input) {
    return OutputEntry{input.name, static_cast<std::int32_t>(input.facts.size), &input};
  });
  const PackWritten written = WritePack(options.pack, entries);
  Complain(written.complaints);
  return written.whole ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace unzrp::zrp
