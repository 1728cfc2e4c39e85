// zrp diff: where the folder's files differ from what extracting the pack would write there. Each
// entry is judged as the run judges it (extract/entry_verdict.h and the folder's own rules), and
// only the entry whose file stays, the last of a name, is compared. Nothing is written.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "extract/entry_verdict.h"
#include "pack/shown_text.h"
#include "pack/stream.h"
#include "platform/files/output_folder.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {
namespace {

// Whether the next `size` bytes of the pack are the whole of `file`. The pack's bytes are read
// all the same, so that the next entry starts where it should.
bool SameBytes(InputStream& pack, std::int64_t size, InputStream& file) {
  std::array<std::byte, COPY_CHUNK_BYTES> fromPack{};
  std::array<std::byte, COPY_CHUNK_BYTES> fromFile{};
  bool same = true;
  for (std::int64_t remaining = size; remaining > 0;) {
    const auto n = static_cast<std::size_t>(std::min(remaining, COPY_CHUNK_BYTES));
    pack.ReadBytes(fromPack.data(), static_cast<std::int64_t>(n));
    std::size_t got = 0;
    while (same && got < n) {
      const std::size_t more = file.ReadSome(fromFile.data() + got, n - got);
      if (more == 0) break;
      got += more;
    }
    same = same && got == n && std::equal(fromPack.begin(), fromPack.begin() + n, fromFile.begin());
    remaining -= static_cast<std::int64_t>(n);
  }
  std::byte extra{};
  return same && file.ReadSome(&extra, 1) == 0;
}

// How the file the run would write for the entry differs from its data, the next `size` bytes of
// the pack, which are read whatever the answer; empty when they agree.
std::string Difference(OutputFolder& folder, const std::string& folderPath,
                       const EntryVerdict& verdict, const WriteRules& rules, InputStream& pack,
                       std::int64_t size) {
  if (verdict.kind != WriteRefusal::NONE) {
    PassOverEntry(pack, size);
    return "never written: it " + verdict.refusal;
  }
  const ExaminedFile examined = folder.Examine(verdict.path, rules);
  if (!examined.exists || !examined.regular) {
    PassOverEntry(pack, size);
    const bool missing = !examined.exists && (examined.refusal == WriteRefusal::NONE ||
                                              examined.refusal == WriteRefusal::FOLDER_MISSING);
    return missing ? "missing" : examined.reason;
  }
  const OpenedInput file = OpenForReading(PathInFolder(folderPath, verdict.path));
  if (!file.file) {
    PassOverEntry(pack, size);
    return file.reason;
  }
  return SameBytes(pack, size, *file.file) ? "" : "differs";
}

}  // namespace

int Diff(const DiffOptions& options) {
  OpenedPack opened = OpenPack(options.pack);
  if (!opened.pack) {
    Complain(opened.complaint);
    return StatusOf(opened);
  }
  const std::optional<PackInput>& pack = opened.pack;
  const PackHeader& header = pack->header;
  const std::string folderPath = options.folder.empty() ? "." : options.folder;
  const OpenedFolder openedFolder = OpenOutputFolder(folderPath);
  if (!openedFolder.folder) {
    Complain(folderPath, openedFolder.reason);
    return EXIT_SYSTEM;
  }
  OutputFolder* const folder = openedFolder.folder.get();
  NameSelection selection(options.names);
  std::vector<bool> selected(header.entryCount);
  std::map<std::string, std::size_t> lastOfPath;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    selected[j] = selection.Selects(header.names[j]);
    const EntryVerdict verdict = JudgeEntry(header.names[j]);
    if (selected[j] && verdict.kind == WriteRefusal::NONE) lastOfPath[verdict.path] = j;
  }

  const WriteRules rules{.keep = pack->file->Id(), .makeFolders = false};
  std::size_t differences = 0;
  std::size_t j = 0;
  try {
    for (; j < header.entryCount; ++j) {
      const std::int64_t size = DataSize(header, j);
      const EntryVerdict verdict = JudgeEntry(header.names[j]);
      const bool refused = verdict.kind != WriteRefusal::NONE;
      if (!selected[j] || (!refused && lastOfPath[verdict.path] != j)) {
        PassOverEntry(*pack->file, size);
        continue;
      }
      const std::string difference =
          Difference(*folder, folderPath, verdict, rules, *pack->file, size);
      if (difference.empty()) continue;
      Print(ShownText(EntryPathIn(options.folder, header.names[j]) + ": " + difference) + "\n");
      ++differences;
    }
  } catch (const StreamError& failure) {
    const ReadFailure read = ReadFailureIn(*pack, options.pack, j, failure);
    Complain(read.complaint);
    return read.status;
  }
  const bool missing = ComplainOfMissing(selection.Missing());
  return differences == 0 && !missing ? EXIT_DONE : EXIT_PROBLEMS;
}

}  // namespace unzrp::zrp
