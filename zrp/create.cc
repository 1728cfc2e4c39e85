// zrp create: a pack of files and folders, which unzrp extracts back byte for byte.
//
// Everything is gathered and checked first; only a set of inputs that makes a pack unzrp can
// extract whole is written, to a temporary file that replaces PACK once complete.
#include <algorithm>
#include <iterator>

#include "platform/files/file_facts.h"
#include "zrp/commands.h"
#include "zrp/inputs.h"
#include "zrp/listed_paths.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_output.h"

namespace unzrp::zrp {

int Create(const CreateOptions& options) {
  std::optional<FileId> packId;
  const bool toStandardOutput = options.pack == "-";
  if (const std::optional<FileFacts> existing =
          toStandardOutput ? std::nullopt : ExamineFile(options.pack).facts) {
    if (existing->kind == FileKind::FOLDER) {
      Complain(options.pack, "is a folder");
      return EXIT_NO_PACK;
    }
    packId = existing->id;
  }
  const ListedPaths paths = AllPaths(options.paths, options.filesFrom, options.nullEnded);
  if (!paths.reason.empty()) {
    Complain(paths.source, paths.reason);
    return EXIT_SYSTEM;
  }
  Gathered gathered = GatherInputs(options.folder, paths.paths, packId);
  Complain(gathered.complaints);
  if (gathered.refused) return gathered.systemFailed ? EXIT_SYSTEM : EXIT_NO_PACK;
  std::vector<Input>& inputs = gathered.inputs;
  std::erase_if(
      inputs, [&options](const Input& input) { return IsExcluded(options.excludes, input.name); });
  if (inputs.size() > SIZE_SLOTS) {
    Complain(options.pack, "the inputs are " + std::to_string(inputs.size()) +
                               " files, more than the " + std::to_string(SIZE_SLOTS) +
                               " a pack holds");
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
