#include "zrp/pack_output.h"

#include <algorithm>
#include <string_view>

#include "pack/pack_writer.h"
#include "pack/stream.h"
#include "platform/files/replacing_file.h"
#include "zrp/messages.h"
#include "zrp/progress.h"

namespace unzrp::zrp {
namespace {

class Writing {
 public:
  Writing(ReplacingFile& pack, std::optional<PackInput>& earlier, Progress& progress)
      : pack_(pack), earlier_(earlier), progress_(progress) {}

  // False when an input cannot be read whole, with the culprit in Complaints(). A stream failure
  // throws, and FailureOf tells whose it is.
  bool Append(const OutputEntry& entry) {
    current_ = &entry;
    if (entry.input == nullptr) {
      CopyFromEarlier(entry);
      return true;
    }
    const AppendResult appended = pack_.AppendFile(entry.input->path, entry.input->facts,
                                                   [this](std::int64_t n) { progress_.Count(n); });
    if (appended.outcome == Appended::WHOLE) return true;
    progress_.Clear();
    // A signal stops the program once the pack's temporary file is gone: not a word.
    if (appended.outcome != Appended::INTERRUPTED) {
      complaints_.push_back({entry.input->display, appended.outcome == Appended::CHANGED
                                                       ? "changed while it was read"
                                                       : appended.reason});
    }
    return false;
  }

  std::vector<Complaint>& Complaints() { return complaints_; }

  // A read fails in an input that was whole when it was examined (it changed, or the disk
  // failed), or in the earlier pack; a write fails in the new pack.
  Complaint FailureOf(const StreamError& failure, const std::string& packPath) const {
    if (failure.Kind() == StreamFailure::WRITE || current_ == nullptr) {
      return {packPath, failure.Reason()};
    }
    if (current_->input != nullptr) return {current_->input->display, failure.Reason()};
    const std::string size = std::to_string(std::max<std::int32_t>(current_->size, 0));
    return {packPath, "ended before the " + size + " bytes of " + Quoted(current_->name) +
                          " were read (it changed, or a read failed)"};
  }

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
  const OutputEntry* current_ = nullptr;  // the entry being appended
};

}  // namespace

PackWritten WritePack(const std::string& packPath, const std::vector<OutputEntry>& entries,
                      std::optional<PackInput> earlier) {
  PackHeader header;
  std::int64_t total = 0;
  for (const OutputEntry& entry : entries) {
    AppendEntry(header, entry.name, entry.size);
    total += std::max<std::int32_t>(entry.size, 0);
  }
  OpenedReplacement pack = OpenReplacingFile(packPath);
  if (!pack.file) return {false, {{packPath, pack.reason}}};
  Progress progress(total);
  Writing writing(*pack.file, earlier, progress);
  try {
    const auto headerBytes = HeaderBytes(header);
    pack.file->Output().WriteBytes(headerBytes.data(),
                                   static_cast<std::int64_t>(headerBytes.size()));
    if (!std::all_of(entries.begin(), entries.end(),
                     [&](const OutputEntry& entry) { return writing.Append(entry); })) {
      return {false, std::move(writing.Complaints())};
    }
    earlier.reset();
    if (!pack.file->Replace()) {  // a stop signal came first: not a word
      progress.Clear();
      return {false, {}};
    }
  } catch (const StreamError& failure) {
    progress.Clear();
    return {false, {writing.FailureOf(failure, packPath)}};
  }
  return {true, {}};
}

}  // namespace unzrp::zrp
