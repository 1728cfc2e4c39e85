// zrp create: a pack of files and folders, which unzrp extracts back byte for byte.
//
// Everything is gathered and checked first; only a set of inputs that makes a pack unzrp can
// extract whole is written, to a temporary file that replaces PACK once complete.
#include <algorithm>
#include <iterator>

#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/listed_paths.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_output.h"
#include "zrp/rewrite.h"

namespace unzrp::zrp {

int Create(const CreateOptions& options) {
  // A pack on standard output replaces no file, and takes no lock.
  const bool toStandardOutput = options.pack == "-";
  const LockedToRewrite lock =
      toStandardOutput
          ? LockedToRewrite{}
          : LockToRewrite(options.pack, [&options] { Complain(Waiting(options.pack)); });
  if (!toStandardOutput && !lock.locked) {
    // /dev/stdout and the like are what a user names who wants the pack on standard output.
    Complain(lock.notRegular ? Complaint{options.pack,
                                         "is not a regular file; `-` writes the pack to standard "
                                         "output"}
                             : lock.complaint);
    return lock.systemFailed ? EXIT_SYSTEM : EXIT_NO_PACK;
  }
  std::optional<FileId> packId;
  if (lock.locked && lock.locked->look == PackLook::LOCKED) packId = lock.locked->id;
  const ListedPaths paths = AllPaths(options.paths, options.filesFrom, options.nullEnded);
  if (!paths.reason.empty()) {
    Complain(paths.source, paths.reason);
    return EXIT_SYSTEM;
  }
  Gathered gathered = GatherInputs(options.folder, paths.paths, packId, options.excludes);
  Complain(gathered.complaints);
  if (gathered.refused) return gathered.systemFailed ? EXIT_SYSTEM : EXIT_NO_PACK;
  std::vector<Input>& inputs = gathered.inputs;
  // The walk matched names as the folder holds them; a name composed for the pack is matched too.
  std::erase_if(
      inputs, [&options](const Input& input) { return IsExcluded(options.excludes, input.name); });
  if (inputs.size() > SIZE_SLOTS) {
    Complain(options.pack,
             "the inputs are more than the " + std::to_string(SIZE_SLOTS) + " files a pack holds");
    return EXIT_NO_PACK;
  }
  std::vector<OutputEntry> entries;
  std::transform(inputs.begin(), inputs.end(), std::back_inserter(entries), [](const Input& input) {
    return OutputEntry{input.name, static_cast<std::int32_t>(input.facts.size), &input};
  });
  const PackWritten written =
      WritePack(options.pack, CreatedHeader(entries, options.offsetBase), entries);
  Complain(written.complaints);
  return written.whole ? EXIT_DONE : EXIT_SYSTEM;
}

}  // namespace unzrp::zrp
