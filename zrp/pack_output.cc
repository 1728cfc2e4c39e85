#include "zrp/pack_output.h"

#include <algorithm>
#include <string_view>

#include "extract/run_extraction.h"
#include "pack/pack_writer.h"
#include "platform/files/replacing_file.h"
#include "zrp/messages.h"
#include "zrp/progress.h"

namespace unzrp::zrp {
namespace {

class Writing {
 public:
  Writing(ReplacingFile& pack, std::optional<PackInput>& earlier, Progress& progress)
      : pack_(pack), earlier_(earlier), progress_(progress) {}

  // False when an input cannot be read whole, with the culprit in Complaints(). A write failure
  // throws.
  bool Append(const std::string& packPath, const OutputEntry& entry) {
    try {
      if (entry.input == nullptr) {
        CopyFromEarlier(entry);
        return true;
      }
      const AppendResult appended = pack_.AppendFile(
          entry.input->path, entry.input->facts, [this](std::int64_t n) { progress_.Count(n); });
      if (appended.outcome == Appended::WHOLE) return true;
      progress_.Clear();
      // A signal stops the program once the pack's temporary file is gone: not a word.
      if (appended.outcome != Appended::INTERRUPTED) {
        complaints_.push_back({entry.input->display, appended.outcome == Appended::CHANGED
                                                         ? "changed while it was read"
                                                         : appended.reason});
      }
      return false;
    } catch (const StreamError& failure) {
      // A read that fails in a file that was whole when it was examined: it changed, or the
      // disk failed.
      if (failure.Kind() != StreamFailure::READ) throw;
      progress_.Clear();
      if (entry.input == nullptr) {
        const std::string size = std::to_string(std::max<std::int32_t>(entry.size, 0));
        complaints_.push_back({packPath, "ended before the " + size + " bytes of " +
                                             Quoted(entry.name) +
                                             " were read (it changed, or a read failed)"});
      } else {
        complaints_.push_back({entry.input->display, failure.Reason()});
      }
      return false;
    }
  }

  std::vector<Complaint>& Complaints() { return complaints_; }

 private:
  void CopyFromEarlier(const OutputEntry& entry) {
    InputStream& earlier = *earlier_->file;
    PassOverEntry(earlier, entry.earlierStart - earlierAt_);
    const std::int64_t size = std::max<std::int32_t>(entry.size, 0);
    CopyCounted(earlier, pack_.Output(), size, progress_);
    earlierAt_ = entry.earlierStart + size;
  }

  ReplacingFile& pack_;
  std::optional<PackInput>& earlier_;
  Progress& progress_;
  std::int64_t earlierAt_ = static_cast<std::int64_t>(HEADER_BYTES);
  std::vector<Complaint> complaints_;
};

}  // namespace

std::array<std::byte, HEADER_BYTES> CreatedHeader(const std::vector<OutputEntry>& entries,
                                                  std::int32_t base) {
  PackHeader header;
  for (const OutputEntry& entry : entries) AppendEntry(header, entry.name, entry.size);
  RebaseOffsets(header, base);
  return HeaderBytes(header);
}

PackWritten WritePack(const std::string& packPath,
                      const std::array<std::byte, HEADER_BYTES>& header,
                      const std::vector<OutputEntry>& entries, std::optional<PackInput> earlier) {
  std::int64_t total = 0;
  for (const OutputEntry& entry : entries) total += std::max<std::int32_t>(entry.size, 0);
  OpenedReplacement pack = OpenReplacingFile(packPath);
  if (!pack.file) return {false, {{packPath, pack.reason}}};
  Progress progress(total);
  Writing writing(*pack.file, earlier, progress);
  try {
    pack.file->Output().WriteBytes(header.data(), static_cast<std::int64_t>(header.size()));
    if (!std::all_of(entries.begin(), entries.end(),
                     [&](const OutputEntry& entry) { return writing.Append(packPath, entry); })) {
      return {false, std::move(writing.Complaints())};
    }
    earlier.reset();
    if (!pack.file->Replace()) {  // a stop signal came first: not a word
      progress.Clear();
      return {false, {}};
    }
  } catch (const StreamError& failure) {
    progress.Clear();
    return {false, {{packPath, failure.Reason()}}};
  }
  return {true, {}};
}

}  // namespace unzrp::zrp
