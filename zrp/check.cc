// zrp check: whether unzrp would extract the pack whole, entry by entry, without writing a byte.
#include <algorithm>
#include <array>
#include <map>

#include "extract/entry_verdict.h"
#include "pack/shown_text.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {
namespace {

// How many bytes follow the header, up to `wanted`, read through because the size of the file
// cannot be told (a pipe, say).
std::int64_t BytesAfterHeader(InputStream& pack, std::int64_t wanted) {
  std::array<std::byte, 1 << 16> buffer{};
  std::int64_t total = 0;
  while (total < wanted) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(wanted - total, static_cast<std::int64_t>(buffer.size())));
    const std::size_t got = pack.ReadSome(buffer.data(), want);
    if (got == 0) break;
    total += static_cast<std::int64_t>(got);
  }
  return total;
}

std::string Entry(const PackHeader& header, std::size_t j) {
  return "entry " + std::to_string(j) + " " + Quoted(header.names[j]);
}

int CheckPack(const std::string& path) {
  OpenedPack opened = OpenPack(path);
  if (!opened.pack) {
    Complain(opened.complaint);
    return StatusOf(opened);
  }
  std::optional<PackInput>& pack = opened.pack;
  const PackHeader& header = pack->header;
  const std::int64_t dataEnd = DataStart(header, header.entryCount);
  // One byte more than the data needs tells whether anything follows it.
  const std::int64_t packEnd =
      pack->fileSize ? *pack->fileSize
                     : static_cast<std::int64_t>(HEADER_BYTES) +
                           BytesAfterHeader(*pack->file,
                                            dataEnd - static_cast<std::int64_t>(HEADER_BYTES) + 1);

  std::string report;
  int problems = 0;
  std::map<std::string, std::size_t> firstOfPath;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string& name = header.names[j];
    const std::int64_t start = DataStart(header, j);
    const std::int64_t size = DataSize(header, j);
    if (start + size > packEnd) {
      ++problems;
      report += Entry(header, j) + " needs " + std::to_string(size) + " bytes from offset " +
                std::to_string(start) + ", the pack ends at " + std::to_string(packEnd) + "\n";
    }
    // What the run does with the entry in a folder that holds nothing yet.
    const EntryVerdict verdict = JudgeEntry(name);
    if (!verdict.refusal.empty()) {
      ++problems;
      report += Entry(header, j) + " is never written: it " + verdict.refusal + "\n";
      continue;
    }
    if (!verdict.folder.empty()) {
      report += "note: " + Entry(header, j) + " is skipped where " +
                ShownText(MissingFolderReason(verdict)) + " (zrp extract --mkdirs makes it)\n";
    }
    if (header.sizes[j] < 0) {
      report += "note: " + Entry(header, j) + " has the size " + std::to_string(header.sizes[j]) +
                ": it is written as an empty file\n";
    }
    const auto [first, isFirst] = firstOfPath.emplace(verdict.path, j);
    if (!isFirst) {
      report += "note: " + Entry(header, j) + " goes to the file of entry " +
                std::to_string(first->second) + ": the later one is what stays\n";
    }
  }
  if (packEnd > dataEnd) {
    report += pack->fileSize ? "note: " + std::to_string(packEnd - dataEnd) +
                                   " bytes after the last entry, never read\n"
                             : "note: bytes after the last entry, never read\n";
  }
  const std::string entries =
      std::to_string(header.entryCount) + (header.entryCount == 1 ? " entry" : " entries");
  if (problems == 0) {
    report += ShownText(path) + ": " + entries + ", " +
              std::to_string(static_cast<std::uint64_t>(dataEnd) - HEADER_BYTES) +
              " bytes of data: unzrp writes every entry whole\n";
  } else {
    report += ShownText(path) + ": " + entries + ", " + std::to_string(problems) +
              (problems == 1 ? " problem" : " problems") +
              ": unzrp does not write every entry whole\n";
  }
  Print(report);
  return problems == 0 ? EXIT_DONE : EXIT_PROBLEMS;
}

}  // namespace

// Each pack's report ends in a line that names it, so several read apart.
int Check(const CheckOptions& options) {
  int status = EXIT_DONE;
  for (const std::string& path : options.packs) status = std::max(status, CheckPack(path));
  return status;
}

}  // namespace unzrp::zrp
