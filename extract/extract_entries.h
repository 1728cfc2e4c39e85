// The extraction engine: every entry of a consistent header written beneath an output folder, or
// skipped with its reason, the pack read strictly forward. The program's run (run_extraction.h)
// and zrp's extract both drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pack/pack_header.h"
#include "pack/stream.h"
#include "platform/files/file_stream.h"
#include "platform/files/output_folder.h"

namespace unzrp {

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

// Writes entries 0 .. entryCount-1 of a consistent header beneath `folder`, reading their data
// back to back from `pack`, which stands at the end of the header. An entry that cannot be
// created (a name JudgeEntry refuses, a missing subfolder, a path that leads out of the folder,
// an existing file that is not a regular file of one name, the file `packFile` itself, ...) is
// skipped and its bytes are passed over.
void ExtractEntries(InputStream& pack, const PackHeader& header, OutputFolder& folder,
                    std::optional<FileId> packFile, const ExtractionOptions& options = {});

}  // namespace unzrp
