#include "extract/run_extraction.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "extract/entry_verdict.h"
#include "extract/run_report.h"

namespace unzrp {
namespace {

void CopyEntryData(InputStream& pack, OutputStream& output, std::int64_t size) {
  pack.CopyTo(output, size);
}

// A chosen folder that cannot be opened (gone since it was chosen, say): no entry can be created
// in it, so each is passed over, and a pack that ends early still fails as it would.
class UnopenableFolder final : public OutputFolder {
 public:
  OpenedFile OpenForWriting(std::string_view /*path*/, const WriteRules& /*rules*/) override {
    return Refused(WriteRefusal::UNOPENABLE_FOLDER);
  }
  ExaminedFile Examine(std::string_view /*path*/, const WriteRules& /*rules*/) override {
    const OpenedFile refused = Refused(WriteRefusal::UNOPENABLE_FOLDER);
    return {false, false, refused.reason, refused.refusal};
  }
};

// What the run would find for an entry whose name it accepts, found without writing: a file an
// entry before it would have written (`judged`) is one of the run's own, and there.
ExaminedFile ExamineAsTheRun(OutputFolder& folder, const EntryVerdict& verdict,
                             const WriteRules& rules, std::set<std::string>& judged) {
  if (judged.contains(verdict.path)) {
    const WriteRefusal refusal =
        rules.keepExisting ? WriteRefusal::KEPT_EXISTING : WriteRefusal::NONE;
    return {true, true, std::string(RefusalWords(refusal)), refusal};
  }
  ExaminedFile examined = folder.Examine(verdict.path, rules);
  if (examined.refusal == WriteRefusal::NONE) judged.insert(verdict.path);
  if (examined.refusal == WriteRefusal::FOLDER_MISSING) {
    examined.reason = MissingFolderReason(verdict);
  }
  return examined;
}

}  // namespace

void PassOverEntry(InputStream& pack, std::int64_t size) {
  std::array<std::byte, COPY_CHUNK_BYTES> chunk;
  for (std::int64_t remaining = size; remaining > 0;) {
    const std::int64_t n = std::min(remaining, COPY_CHUNK_BYTES);
    pack.ReadBytes(chunk.data(), n);
    remaining -= n;
  }
}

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
      CopyEntryData(pack, *output.file, size);
      output.file->Close();
      listener.Written(j);
    } else {
      listener.Skipped(j, output.reason, output.refusal);
      PassOverEntry(pack, size);
    }
  }
}

int RunExtraction(Dialogs& dialogs, RunReport* report) {
  const std::string packPath = dialogs.RequestFile(OPEN_TITLE, "", false, "");
  if (packPath.empty()) return 0;
  // Left open until the process ends.
  const std::unique_ptr<InputFile> pack = OpenForReading(packPath).file;
  if (!pack) return 0;
  const PackHeader header = ReadPackHeader(*pack);
  if (!HeaderIsConsistent(header)) return 0;
  const std::string folderPath = dialogs.RequestDir(FOLDER_TITLE, "");
  if (folderPath.empty()) return 0;
  // Opened once: every entry is then created beneath it, never through a link that leads out.
  const std::unique_ptr<OutputFolder> folder = OpenOutputFolder(folderPath).folder;
  UnopenableFolder none;
  RunReport ownReport(dialogs);
  RunReport& shown = report != nullptr ? *report : ownReport;
  ExtractEntries(shown.Begin(*pack, header, folderPath), header, folder ? *folder : none,
                 pack->Id(), {.listener = &shown, .zoneMark = pack->ZoneMark()});
  shown.End();
  return 0;
}

}  // namespace unzrp
