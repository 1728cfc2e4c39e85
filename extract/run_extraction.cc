#include "extract/run_extraction.h"

#include "extract/extract_entries.h"
#include "extract/run_report.h"

namespace unzrp {
namespace {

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

}  // namespace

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
