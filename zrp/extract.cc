// zrp extract: unzrp's extraction run into a named folder, telling what it skips and why.
#include <algorithm>
#include <vector>

#include "extract/extract_entries.h"
#include "pack/shown_text.h"
#include "platform/files/output_folder.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/name_selection.h"
#include "zrp/pack_input.h"
#include "zrp/progress.h"

namespace unzrp::zrp {
namespace {

// Answers the extraction's callbacks: chooses entries by name, prints lines for the user, and
// keeps what Extract needs afterwards for its exit status. It holds references to the header,
// options and progress display, so all three must outlive it.
class Narration final : public ExtractionListener {
 public:
  Narration(const PackHeader& header, const ExtractOptions& options, Progress& progress)
      : header_(header), options_(options), selection_(options.names), progress_(progress) {}

  bool Wanted(std::size_t entry) override {
    // Recorded before the choice is made, so Current() can name an entry that is passed over too.
    current_ = entry;
    // Selects runs before the excludes, so it is asked even about an entry that an exclude then
    // drops.
    return selection_.Selects(header_.names[entry]) &&
           !IsExcluded(options_.excludes, header_.names[entry]);
  }

  void Written(std::size_t entry) override {
    if (!options_.verbose) return;
    progress_.Clear();
    // Told once; the entries are still written, and the run fails at its end.
    if (!outputFailed_) outputFailed_ = !Print(ShownText(PathOf(entry)) + "\n");
  }

  void Skipped(std::size_t entry, const std::string& reason, WriteRefusal /*kind*/) override {
    progress_.Clear();
    // In a dry run a skip is part of the requested output and goes to standard output; in a real
    // run it is a problem for standard error. Both are counted, so both change the exit status.
    if (options_.dryRun) {
      Print(ShownText(PathOf(entry) + ": skip: " + reason) + "\n");
    } else {
      Complain(PathOf(entry), reason);
    }
    ++skipped_;
  }

  void WouldWrite(std::size_t entry, bool overwrite) override {
    progress_.Clear();
    Print(ShownText(PathOf(entry)) + (overwrite ? ": overwrite\n" : ": write (new)\n"));
  }

  // Where entry j is written, as the user named the folder.
  std::string PathOf(std::size_t entry) const {
    // Uses the folder as given, not the "." that Extract opens for an empty one: "a\b" shows as
    // "a/b" with no folder and as "out/a/b" under "out", with the system's separator.
    return EntryPathIn(options_.folder, header_.names[entry]);
  }

  std::size_t Current() const { return current_; }
  std::size_t SkippedCount() const { return skipped_; }
  bool OutputFailed() const { return outputFailed_; }
  std::vector<std::string> Missing() const { return selection_.Missing(); }

 private:
  const PackHeader& header_;
  const ExtractOptions& options_;
  NameSelection selection_;
  Progress& progress_;
  std::size_t current_ = 0;
  std::size_t skipped_ = 0;
  // Once set it stays set, and Written prints no further lines.
  bool outputFailed_ = false;
};

}  // namespace

int Extract(const ExtractOptions& options) {
  OpenedPack opened = OpenPack(options.pack);
  if (!opened.pack) {
    Complain(opened.complaint);
    return StatusOf(opened);
  }
  std::optional<PackInput>& pack = opened.pack;
  const PackHeader& header = pack->header;
  const std::string folderPath = options.folder.empty() ? "." : options.folder;
  const OpenedFolder openedFolder = OpenOutputFolder(folderPath);
  if (!openedFolder.folder) {
    Complain(folderPath, openedFolder.reason);
    return EXIT_SYSTEM;
  }

  // The run reads the data of every entry, wanted or passed over.
  Progress progress(DataStart(header, header.entryCount) - static_cast<std::int64_t>(HEADER_BYTES));
  Narration narration(header, options, progress);
  CountedInput counted(*pack->file, progress);
  try {
    // Counting costs nothing worth measuring, but without a display the pack goes in untouched.
    InputStream& source = progress.Shown() ? static_cast<InputStream&>(counted) : *pack->file;
    ExtractEntries(source, header, *openedFolder.folder, pack->file->Id(),
                   {.makeFolders = options.makeFolders,
                    .keepExisting = options.keepExisting,
                    .dryRun = options.dryRun,
                    .listener = &narration,
                    .zoneMark = pack->file->ZoneMark()});
  } catch (const StreamError& failure) {
    progress.Clear();
    // The entry being handled comes from the narration, the last one Wanted was asked about. A
    // write failure is told against that entry's output path, a read failure through
    // ReadFailureIn, which also supplies the status.
    const std::size_t j = narration.Current();
    if (failure.Kind() == StreamFailure::WRITE) {
      Complain(narration.PathOf(j), failure.Reason());
      return EXIT_SYSTEM;
    }
    const ReadFailure read = ReadFailureIn(*pack, options.pack, j, failure);
    Complain(read.complaint);
    return read.status;
  }
  // A failed standard output outranks skips and missing names, and returns before the missing ones
  // are told.
  if (narration.OutputFailed()) return EXIT_SYSTEM;
  // Called before the return expression, because inside it a skipped entry would short-circuit the
  // && and leave the missing names untold.
  const bool missing = ComplainOfMissing(narration.Missing());
  return narration.SkippedCount() == 0 && !missing ? EXIT_DONE : EXIT_PROBLEMS;
}

}  // namespace unzrp::zrp
