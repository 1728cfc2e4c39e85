#include "extract/run_extraction.h"

#include <algorithm>
#include <span>

#include "extract/entry_path.h"

namespace unzrp {
namespace {

static_assert(COPY_CHUNK_BYTES <= MAX_CHUNK_BYTES);

// Each chunk is a view the pack lends rather than a copy in a buffer of our own: the file layer
// can then write the bytes from where they were read, with no copy in between.
void CopyEntryData(InputStream& pack, OutputFile& output, std::int64_t size) {
  for (std::int64_t remaining = size; remaining > 0;) {
    const std::int64_t n = std::min(remaining, COPY_CHUNK_BYTES);
    const std::span<const std::byte> chunk = pack.ReadChunk(n);
    output.WriteBytes(chunk.data(), n);
    remaining -= n;
  }
}

void PassOverEntry(InputStream& pack, std::int64_t size) {
  for (std::int64_t remaining = size; remaining > 0;) {
    const std::int64_t n = std::min(remaining, COPY_CHUNK_BYTES);
    pack.ReadChunk(n);
    remaining -= n;
  }
}

}  // namespace

void ExtractEntries(InputStream& pack, const PackHeader& header, const std::string& folder,
                    std::optional<FileId> packFile) {
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string& name = header.names[j];
    const std::int64_t size = header.sizes[j];
    // Under no circumstances is a ".." component handed to the file system.
    auto output =
        NameLeavesFolder(name) ? nullptr : OpenForWriting(EntryPath(folder, name), packFile);
    if (output) {
      CopyEntryData(pack, *output, size);
      output->Close();
    } else {
      PassOverEntry(pack, size);
    }
  }
}

int RunExtraction(Dialogs& dialogs) {
  const std::string packPath = dialogs.RequestFile(OPEN_TITLE, "", false, "");
  if (packPath.empty()) return 0;
  // Left open until the process ends.
  const auto pack = OpenForReading(packPath);
  if (!pack) return 0;
  const PackHeader header = ReadPackHeader(*pack);
  if (!HeaderIsConsistent(header)) return 0;
  const std::string folder = dialogs.RequestDir(FOLDER_TITLE, "");
  if (folder.empty()) return 0;
  ExtractEntries(*pack, header, folder, pack->Id());
  return 0;
}

}  // namespace unzrp
