/*
 * Opens a pack from a path or standard input, reads its header through a recorder that keeps the
 * raw bytes, and turns each way this can fail into a complaint. The noPack flag set on the way
 * decides the exit status in StatusOf. DataSize and DataStart work out where an entry's data lies,
 * and the failure reports compare that with the file size, where one is known, to tell a cut pack
 * from a failed read.
 */
#include "zrp/pack_input.h"

#include <algorithm>

#include "platform/files/file_facts.h"
#include "zrp/commands.h"

namespace unzrp::zrp {
namespace {

// Why the header does not chain, in the figures of its first gap.
std::string InconsistencyOf(const PackHeader& header) {
  // Checked before the loop, which would otherwise index the offsets past their slots.
  if (header.entryCount > SIZE_SLOTS) {
    return "not a pack: the header counts " + std::to_string(header.entryCount) +
           " entries, and a pack holds at most " + std::to_string(SIZE_SLOTS);
  }
  // Entry 0 has no predecessor to chain from, so the comparison starts at entry 1.
  for (std::size_t i = 1; i < header.entryCount; ++i) {
    const std::int32_t end = RecordedEnd(header, i - 1);
    if (end != header.offsets[i]) {
      return "not a pack: the header is inconsistent: entry " + std::to_string(i - 1) +
             " ends at offset " + std::to_string(end) + ", but entry " + std::to_string(i) +
             " starts at " + std::to_string(header.offsets[i]);
    }
  }
  return "not a pack";
}

// Everything read through it, kept: the header, byte for byte.
class HeaderRecorder final : public InputStream {
 public:
  HeaderRecorder(InputStream& source, std::array<std::byte, HEADER_BYTES>& bytes)
      : source_(source), bytes_(bytes) {}

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    // Capped at the room left in the array, so the copy cannot overrun it and the source is not
    // read beyond the header.
    const std::size_t got = source_.ReadSome(buffer, std::min(capacity, bytes_.size() - at_));
    std::copy(buffer, buffer + got, bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += got;
    return got;
  }

 private:
  InputStream& source_;
  std::array<std::byte, HEADER_BYTES>& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::int64_t DataSize(const PackHeader& header, std::size_t j) {
  return std::max<std::int64_t>(header.sizes.at(j), 0);
}

// Adds up sizes in 64 bits instead of taking the header's offsets, which need not count from the
// start of the file. With sizes 100, -1 and 50, entry 2 starts at HEADER_BYTES + 100. Passing the
// entry count as j gives the end of the last entry's data.
std::int64_t DataStart(const PackHeader& header, std::size_t j) {
  auto start = static_cast<std::int64_t>(HEADER_BYTES);
  for (std::size_t k = 0; k < j; ++k) start += DataSize(header, k);
  return start;
}

std::string EndsInsideEntry(const PackInput& pack, std::size_t j) {
  std::string what = "ends inside the data of entry " + std::to_string(j) + " " +
                     Quoted(pack.header.names.at(j)) + ", which needs " +
                     std::to_string(DataSize(pack.header, j)) + " bytes from offset " +
                     std::to_string(DataStart(pack.header, j));
  if (pack.fileSize) what += "; the pack ends at " + std::to_string(*pack.fileSize);
  return what;
}

OpenedPack OpenPack(const std::string& path) {
  PackInput pack;
  if (path == "-") {
    OpenedInput opened = OpenStandardInput();
    if (!opened.file) return {std::nullopt, {path, opened.reason}};
    pack.file = std::move(opened.file);
  } else {
    const Examined examined = ExamineFile(path);
    const std::optional<FileFacts>& facts = examined.facts;
    if (!facts) return {std::nullopt, {path, examined.reason}};
    if (facts->kind == FileKind::FOLDER) {
      return {std::nullopt, {path, "is a folder, not a pack"}, true};
    }
    OpenedInput opened = OpenForReading(path);
    if (!opened.file) return {std::nullopt, {path, opened.reason}};
    pack.file = std::move(opened.file);
    // The facts are those of the file opened only if no other has taken its name since.
    if (facts->kind == FileKind::REGULAR && facts->id == pack.file->Id()) {
      // Left unset otherwise, and a read that then fails without a reason is reported as a pack
      // cut short.
      pack.fileSize = facts->size;
    }
  }
  try {
    HeaderRecorder recorder(*pack.file, pack.headerBytes);
    pack.header = ReadPackHeader(recorder);
  } catch (const StreamError& failure) {
    // A reason given by the stream wins; without one, the file size has to tell a failed read from
    // a short file.
    if (!failure.Reason().empty()) return {std::nullopt, {path, failure.Reason()}};
    // The file is long enough: it is no cut pack, the read itself failed.
    if (pack.fileSize && *pack.fileSize >= static_cast<std::int64_t>(HEADER_BYTES)) {
      return {std::nullopt, {path, "a read failed inside the header"}};
    }
    std::string reason =
        "not a pack: it ends inside the " + std::to_string(HEADER_BYTES) + "-byte header";
    if (pack.fileSize) reason += " (the file has " + std::to_string(*pack.fileSize) + " bytes)";
    return {std::nullopt, {path, reason}, true};
  }
  if (!HeaderIsConsistent(pack.header)) {
    return {std::nullopt, {path, InconsistencyOf(pack.header)}, true};
  }
  return {std::move(pack), {}};
}

ReadFailure ReadFailureIn(const PackInput& pack, const std::string& path, std::size_t j,
                          const StreamError& failure) {
  if (!failure.Reason().empty()) return {{path, failure.Reason()}, EXIT_SYSTEM};
  // Data that ends exactly at the file's end is all there: starting at 1000 with 200 bytes, a file
  // of 1200 means the read failed, one of 1199 that the pack is cut.
  if (pack.fileSize && DataStart(pack.header, j) + DataSize(pack.header, j) <= *pack.fileSize) {
    return {{path, "a read failed inside the data of entry " + std::to_string(j) + " " +
                       Quoted(pack.header.names.at(j))},
            EXIT_SYSTEM};
  }
  return {{path, EndsInsideEntry(pack, j)}, EXIT_NO_PACK};
}

int StatusOf(const OpenedPack& opened) { return opened.noPack ? EXIT_NO_PACK : EXIT_SYSTEM; }

}  // namespace unzrp::zrp
