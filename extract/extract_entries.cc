#include "extract/extract_entries.h"

#include <set>
#include <string>
#include <system_error>

#include "extract/entry_verdict.h"

namespace unzrp {
namespace {

// What the run would find for an entry whose name it accepts, found without writing: a file an
// entry before it would have written (`judged`) is one of the run's own, and there, as are the
// folders made on its way where missing folders are made. A file where the entry needs a folder
// fails as the system fails it; a folder where it goes is no regular file.
ExaminedFile ExamineAsTheRun(OutputFolder& folder, const EntryVerdict& verdict,
                             const WriteRules& rules, std::set<std::string>& judged) {
  if (judged.contains(verdict.path)) {
    const WriteRefusal refusal =
        rules.keepExisting ? WriteRefusal::KEPT_EXISTING : WriteRefusal::NONE;
    return {true, true, std::string(RefusalWords(refusal)), refusal};
  }
  for (std::size_t slash = verdict.path.find('/'); slash != std::string::npos;
       slash = verdict.path.find('/', slash + 1)) {
    if (judged.contains(verdict.path.substr(0, slash))) {
      return {false, false, std::make_error_code(std::errc::not_a_directory).message(),
              WriteRefusal::SYSTEM};
    }
  }
  const std::string below = verdict.path + "/";
  if (const auto after = judged.lower_bound(below);
      rules.makeFolders && after != judged.end() && after->starts_with(below)) {
    const WriteRefusal refusal =
        rules.keepExisting ? WriteRefusal::KEPT_EXISTING : WriteRefusal::NOT_REGULAR;
    return {true, false, std::string(RefusalWords(refusal)), refusal};
  }
  ExaminedFile examined = folder.Examine(verdict.path, rules);
  if (examined.refusal == WriteRefusal::NONE) judged.insert(verdict.path);
  if (examined.refusal == WriteRefusal::FOLDER_MISSING) {
    examined.reason = MissingFolderReason(verdict);
  }
  return examined;
}

}  // namespace

void ExtractEntries(InputStream& pack, const PackHeader& header, OutputFolder& folder,
                    std::optional<FileId> packFile, const ExtractionOptions& options) {
  ExtractionListener silent;
  ExtractionListener& listener = options.listener != nullptr ? *options.listener : silent;
  const WriteRules rules{.keep = packFile,
                         .makeFolders = options.makeFolders,
                         .keepExisting = options.keepExisting,
                         .zoneMark = options.zoneMark};
  std::set<std::string> judged;  // what a dry run has found it would write
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string& name = header.names[j];
    const std::int64_t size = header.sizes[j];
    if (!listener.Wanted(j)) {
      PassOverEntry(pack, size);
      continue;
    }
    const EntryVerdict verdict = JudgeEntry(name);
    OpenedFile output{nullptr, verdict.refusal, verdict.kind};
    if (verdict.kind == WriteRefusal::NONE && options.dryRun) {
      const ExaminedFile examined = ExamineAsTheRun(folder, verdict, rules, judged);
      if (examined.refusal == WriteRefusal::NONE) {
        listener.WouldWrite(j, examined.exists);
        PassOverEntry(pack, size);
        continue;
      }
      output.refusal = examined.refusal;
      output.reason = examined.reason;
    } else if (verdict.kind == WriteRefusal::NONE) {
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
