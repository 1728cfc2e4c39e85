// zrp check: whether unzrp would extract the pack whole, entry by entry, without writing a byte.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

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

// What the pack's own earlier entries leave in a folder that held nothing, for the entries after
// them: the files they wrote, and, where the missing folders are made, the folders. A file where
// a later entry needs a folder, or a folder where it goes, makes that entry unwritable, in the
// words the run is told then.
class EarlierEntries {
 public:
  explicit EarlierEntries(bool makeFolders) : makeFolders_(makeFolders) {}

  // Why the entry is never written after the earlier ones, or empty; it is then one of them.
  std::string Meet(const EntryVerdict& verdict, std::size_t entry) {
    for (std::size_t slash = verdict.path.find('/'); slash != std::string::npos;
         slash = verdict.path.find('/', slash + 1)) {
      const std::string folder = verdict.path.substr(0, slash);
      if (const auto file = files_.find(folder); file != files_.end()) {
        return std::make_error_code(std::errc::not_a_directory).message() + " (entry " +
               std::to_string(file->second) + " makes " + ShownFolder(folder) + " a file)";
      }
    }
    if (const auto folder = folders_.find(verdict.path); folder != folders_.end()) {
      return "it is not a regular file (entry " + std::to_string(folder->second) + " makes " +
             ShownFolder(verdict.path) + " a folder)";
    }
    // Without the folders made, only an entry that needs none is written.
    if (!makeFolders_ && !verdict.folder.empty()) return {};
    files_.emplace(verdict.path, entry);
    for (std::size_t slash = verdict.path.find('/'); slash != std::string::npos;
         slash = verdict.path.find('/', slash + 1)) {
      folders_.emplace(verdict.path.substr(0, slash), entry);
    }
    return {};
  }

 private:
  static std::string ShownFolder(std::string path) {
    std::replace(path.begin(), path.end(), '/',
                 static_cast<char>(std::filesystem::path::preferred_separator));
    return ShownText(path);
  }

  bool makeFolders_;
  std::map<std::string, std::size_t> files_;
  std::map<std::string, std::size_t> folders_;
};

// What the run does with each entry's name in a folder that holds nothing yet, after the entries
// before it, told as problems and notes.
class EntryNames {
 public:
  // True when it is a problem: the entry is never written.
  bool Tell(const PackHeader& header, std::size_t j, std::string& report) {
    const EntryVerdict verdict = JudgeEntry(header.names[j]);
    if (!verdict.refusal.empty()) {
      report += Entry(header, j) + " is never written: it " + verdict.refusal + "\n";
      return true;
    }
    if (const std::string earlier = unzrp_.Meet(verdict, j); !earlier.empty()) {
      report += Entry(header, j) + " is never written: " + earlier + "\n";
      makingFolders_.Meet(verdict, j);
      return true;
    }
    const std::string withFolders = makingFolders_.Meet(verdict, j);
    if (!withFolders.empty()) {
      report += "note: " + Entry(header, j) +
                " is never written by zrp extract --mkdirs: " + withFolders + "\n";
    }
    if (!verdict.folder.empty()) {
      report += "note: " + Entry(header, j) + " is skipped where " +
                ShownText(MissingFolderReason(verdict)) +
                (withFolders.empty() ? " (zrp extract --mkdirs makes it)\n" : "\n");
    }
    if (header.sizes[j] < 0) {
      report += "note: " + Entry(header, j) + " has the size " + std::to_string(header.sizes[j]) +
                ": it is written as an empty file\n";
    }
    const auto [first, isFirst] = firstOfPath_.emplace(verdict.path, j);
    if (!isFirst) {
      report += "note: " + Entry(header, j) + " goes to the file of entry " +
                std::to_string(first->second) + ": the later one is what stays\n";
    }
    return false;
  }

 private:
  std::map<std::string, std::size_t> firstOfPath_;
  EarlierEntries unzrp_{false};
  EarlierEntries makingFolders_{true};
};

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
  EntryNames names;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::int64_t start = DataStart(header, j);
    const std::int64_t size = DataSize(header, j);
    if (start + size > packEnd) {
      ++problems;
      report += Entry(header, j) + " needs " + std::to_string(size) + " bytes from offset " +
                std::to_string(start) + ", the pack ends at " + std::to_string(packEnd) + "\n";
    }
    if (names.Tell(header, j, report)) ++problems;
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
  if (!Print(report)) return EXIT_SYSTEM;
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
