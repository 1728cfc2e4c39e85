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
  const std::optional<LockedPack> lock = LockToRewrite(options.pack);
  if (!lock) return EXIT_FAILED;
  std::optional<FileId> packId;
  if (lock->look == PackLook::LOCKED) packId = lock->id;
  const std::optional<std::vector<Input>> inputs =
      GatherInputs(options.folder, options.paths, packId);
  if (!inputs) return EXIT_FAILED;
  if (inputs->size() > SIZE_SLOTS) {
    Complain(options.pack,
             "the inputs are more than the " + std::to_string(SIZE_SLOTS) + " files a pack holds");
    return EXIT_FAILED;
  }
  std::vector<OutputEntry> entries;
  std::transform(
      inputs->begin(), inputs->end(), std::back_inserter(entries), [](const Input& input) {
        return OutputEntry{input.name, static_cast<std::int32_t>(input.facts.size), &input};
      });
  return WritePack(options.pack, entries) ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace unzrp::zrp
