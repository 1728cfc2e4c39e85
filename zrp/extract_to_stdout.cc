// zrp extract -O: the bytes of the selected entries, in stored order, on standard output and
// nothing else there. No file is written, so no name is refused, and the pack is read only as
// far as the last selected entry.
#include <vector>

#include "extract/extract_entries.h"
#include "platform/files/standard_output.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_input.h"
#include "zrp/progress.h"

namespace unzrp::zrp {

int ExtractToStandardOutput(const ExtractOptions& options) {
  OpenedPack opened = OpenPack(options.pack);
  if (!opened.pack) {
    Complain(opened.complaint);
    return StatusOf(opened);
  }
  const PackInput& pack = *opened.pack;
  const PackHeader& header = pack.header;
  NameSelection selection(options.names);
  std::vector<bool> selected(header.entryCount);
  std::size_t end = 0;  // one past the last selected entry
  std::int64_t total = 0;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    selected[j] =
        selection.Selects(header.names[j]) && !IsExcluded(options.excludes, header.names[j]);
    if (selected[j]) {
      end = j + 1;
      total += DataSize(header, j);
    }
  }
  const OpenedOutput openedOutput = OpenStandardOutput();
  if (!openedOutput.stream) {
    Complain("standard output", openedOutput.reason);
    return EXIT_SYSTEM;
  }
  Progress progress(total);
  std::size_t j = 0;
  try {
    for (; j < end; ++j) {
      if (selected[j]) {
        CopyCounted(*pack.file, *openedOutput.stream, DataSize(header, j), progress);
      } else {
        PassOverEntry(*pack.file, DataSize(header, j));
      }
    }
    openedOutput.stream->Close();
  } catch (const StreamError& failure) {
    progress.Clear();
    if (failure.Kind() == StreamFailure::WRITE) {
      Complain("standard output", failure.Reason());
      return EXIT_SYSTEM;
    }
    const ReadFailure read = ReadFailureIn(pack, options.pack, j, failure);
    Complain(read.complaint);
    return read.status;
  }
  return ComplainOfMissing(selection.Missing()) ? EXIT_PROBLEMS : EXIT_DONE;
}

}  // namespace unzrp::zrp
