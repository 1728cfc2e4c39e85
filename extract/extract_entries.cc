#include "extract/extract_entries.h"

#include "extract/entry_verdict.h"

namespace unzrp {

void ExtractEntries(InputStream& pack, const PackHeader& header, OutputFolder& folder,
                    std::optional<FileId> packFile, const ExtractionOptions& options) {
  ExtractionListener silent;
  ExtractionListener& listener = options.listener != nullptr ? *options.listener : silent;
  const WriteRules rules{
      .keep = packFile, .makeFolders = options.makeFolders, .zoneMark = options.zoneMark};
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string& name = header.names[j];
    const std::int64_t size = header.sizes[j];
    if (!listener.Wanted(j)) {
      PassOverEntry(pack, size);
      continue;
    }
    const EntryVerdict verdict = JudgeEntry(name);
    OpenedFile output{nullptr, verdict.refusal, verdict.kind};
    if (verdict.kind == WriteRefusal::NONE) {
      output = folder.OpenForWriting(verdict.path, rules);
      if (output.refusal == WriteRefusal::FOLDER_MISSING)
        output.reason = MissingFolderReason(verdict);
    }
    if (output.file) {
      listener.Writing(j);
      pack.CopyTo(*output.file, size);
      output.file->Close();
      listener.Written(j);
    } else {
      listener.Skipped(j, output.reason, output.refusal);
      PassOverEntry(pack, size);
    }
  }
}

}  // namespace unzrp
