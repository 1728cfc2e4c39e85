// One run of the program: ask for a pack, check its header, ask for a folder, write every entry.
//
// Expected ends (a cancelled dialog, a pack that cannot be opened, an inconsistent header) return
// 0. A pack that ends too early or a write that fails throws StreamError out of the run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pack/pack_header.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/file_stream.h"
#include "platform/files/output_folder.h"

namespace unzrp {

inline constexpr const char* OPEN_TITLE = "Open QUARN1.ZRP";
inline constexpr const char* FOLDER_TITLE = "Select folder to extract files to...";

class RunReport;

// `report`, where given, shows how the writing goes (extract/run_report.h), and outlives the run
// so that a failure's message can list what was skipped before it.
int RunExtraction(Dialogs& dialogs, RunReport* report = nullptr);

// What a caller of ExtractEntries may choose and learn, entry by entry. The defaults are the
// program's own run: every entry is wanted, and nothing is told.
class ExtractionListener {
 public:
  virtual ~ExtractionListener() = default;

  // Asked first for every entry; an entry that is not wanted is passed over without a word.
  virtual bool Wanted(std::size_t /*entry*/) { return true; }

  // The entry's file is open and its data is about to be copied into it.
  virtual void Writing(std::size_t /*entry*/) {}

  // The entry's file holds all its data and is closed.
  virtual void Written(std::size_t /*entry*/) {}

  // The entry cannot be created, for `reason`, a refusal of that kind; its bytes are passed over
  // next.
  virtual void Skipped(std::size_t /*entry*/, const std::string& /*reason*/,
                       WriteRefusal /*kind*/) {}

  // A dry run would write the entry's file: over the file there when `overwrite`, as a new file
  // otherwise. Its bytes are passed over next.
  virtual void WouldWrite(std::size_t /*entry*/, bool /*overwrite*/) {}
};

struct ExtractionOptions {
  bool makeFolders = false;   // create the folders an entry's name needs, beneath the folder
  bool keepExisting = false;  // never write over a file already there: the entry is skipped
  // Every entry is judged as the run judges it, and the pack read through as the run reads it,
  // but nothing is created, cut or written: the listener hears WouldWrite or Skipped instead.
  bool dryRun = false;
  ExtractionListener* listener = nullptr;
  std::string zoneMark =
      {};  // every file written is marked with it (the pack's: InputFile::ZoneMark)
};

// Reads the next `size` bytes of the pack, in chunks of COPY_CHUNK_BYTES, and drops them, as the
// run passes over an entry it does not write; StreamError when the pack ends first.
void PassOverEntry(InputStream& pack, std::int64_t size);

// Writes entries 0 .. entryCount-1 of a consistent header beneath `folder`, reading their data
// back to back from `pack`, which stands at the end of the header. An entry that cannot be
// created (a name JudgeEntry refuses, a missing subfolder, a path that leads out of the folder,
// an existing file that is not a regular file of one name, the file `packFile` itself, ...) is
// skipped and its bytes are passed over.
void ExtractEntries(InputStream& pack, const PackHeader& header, OutputFolder& folder,
                    std::optional<FileId> packFile, const ExtractionOptions& options = {});

}  // namespace unzrp
