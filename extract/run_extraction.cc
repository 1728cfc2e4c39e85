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

namespace {

// Why a header that reads whole is no pack's, in plain words.
std::string WhyNotAPack(const PackHeader& header) {
  if (header.entryCount > SIZE_SLOTS) {
    return "its header counts " + std::to_string(header.entryCount) + " entries, more than the " +
           std::to_string(SIZE_SLOTS) + " a pack can hold";
  }
  return "the entries its header describes do not follow one another";
}

bool SameTables(const PackHeader& one, const PackHeader& other) {
  return one.entryCount == other.entryCount && one.sizes == other.sizes &&
         one.names == other.names && one.offsets == other.offsets;
}

}  // namespace

int RunExtraction(Dialogs& dialogs, RunReport* report) {
  const std::string packPath = dialogs.RequestFile(OPEN_TITLE, "", false, "");
  if (packPath.empty()) return 0;
  RunReport ownReport(dialogs);
  RunReport& shown = report != nullptr ? *report : ownReport;
  // Left open until the process ends.
  const std::unique_ptr<InputFile> pack = OpenForReading(packPath).file;
  if (!pack) return 0;
  shown.Opened(packPath);
  const PackHeader header = ReadPackHeader(*pack);
  if (!HeaderIsConsistent(header)) {
    shown.NotAPack(WhyNotAPack(header));
    return 0;
  }
  const std::string folderPath = dialogs.RequestDir(FOLDER_TITLE, "");
  if (folderPath.empty()) return 0;
  // Opened once: every entry is then created beneath it, never through a link that leads out.
  const std::unique_ptr<OutputFolder> folder = OpenOutputFolder(folderPath).folder;
  UnopenableFolder none;
  ExtractEntries(shown.Begin(*pack, header, folderPath), header, folder ? *folder : none,
                 pack->Id(), {.listener = &shown, .zoneMark = pack->ZoneMark()});
  if (!shown.End()) return 0;
  // The folders the user asked for, made beneath the chosen folder as zrp extract --mkdirs makes
  // them, and the entries that wanted them written from the same pack, read again from its
  // start; a pack changed since is not read on.
  const std::unique_ptr<InputFile> again = OpenForReading(packPath).file;
  if (!again || again->Id() != pack->Id()) return 0;
  const PackHeader reread = ReadPackHeader(*again);
  if (!SameTables(header, reread)) return 0;
  ExtractEntries(shown.BeginAgain(*again), header, folder ? *folder : none, again->Id(),
                 {.makeFolders = true, .listener = &shown, .zoneMark = again->ZoneMark()});
  shown.End();
  return 0;
}

}  // namespace unzrp
