#include "zrp/pack_output.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "pack/pack_writer.h"
#include "pack/stream.h"
#include "platform/files/replacing_file.h"
#include "platform/files/standard_output.h"
#include "zrp/messages.h"
#include "zrp/progress.h"

namespace unzrp::zrp {
namespace {

// A pack written to standard output, which is no file to replace: the bytes go straight out,
// and the inputs are read as the replacing file reads them.
class StandardOutputPack final : public ReplacingFile {
 public:
  explicit StandardOutputPack(std::unique_ptr<OutputStream> output) : output_(std::move(output)) {}

  OutputStream& Output() override { return *output_; }

  AppendResult AppendFile(const std::string& path, const FileFacts& examined,
                          const std::function<void(std::int64_t)>& copied) override {
    const OpenedInput opened = OpenForReading(path);
    if (!opened.file) return {Appended::NOT_OPENED, opened.reason};
    if (opened.file->Id() != examined.id) return {Appended::CHANGED};
    std::vector<std::byte> buffer(1 << 16);
    for (std::int64_t remaining = examined.size; remaining > 0;) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(remaining, static_cast<std::int64_t>(buffer.size())));
      const std::size_t got = opened.file->ReadSome(buffer.data(), want);
      if (got == 0) return {Appended::CHANGED};
      output_->WriteBytes(buffer.data(), static_cast<std::int64_t>(got));
      copied(static_cast<std::int64_t>(got));
      remaining -= static_cast<std::int64_t>(got);
    }
    std::byte more{};
    if (opened.file->ReadSome(&more, 1) != 0) return {Appended::CHANGED};
    return {Appended::WHOLE};
  }

  bool Replace() override {
    output_->Close();
    return true;
  }

 private:
  std::unique_ptr<OutputStream> output_;
};

// Where the pack goes: PACK's place once whole, or standard output for "-".
OpenedReplacement OpenPackOutput(const std::string& packPath) {
  if (packPath != "-") return OpenReplacingFile(packPath);
  OpenedOutput output = OpenStandardOutput();
  if (!output.stream) return {nullptr, output.reason};
  return {std::make_unique<StandardOutputPack>(std::move(output.stream)), {}};
}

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
  OpenedReplacement pack = OpenPackOutput(packPath);
  if (!pack.file) return {false, {{packPath, pack.reason}}};
  Progress progress(total);
  Writing writing(*pack.file, earlier, progress);
  try {
    pack.file->Output().WriteBytes(header.data(), static_cast<std::int64_t>(header.size()));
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
