// What a run shows of its writing where the dialogs are windows: a window of progress once the
// writing has lasted half a second, brought up to date a few times a second from the loop that
// copies, and at the end a summary when entries were skipped, their reasons grouped; where the
// only reason is a missing folder, the summary offers to make the folders and write those
// entries. A failure's dialog says which pack, what the failure means, what was written where
// and what was skipped before it; a picked file that is no pack is told of too. Where the
// dialogs show no such windows (a console), it shows nothing and leaves the pack stream as it
// is.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extract/extract_entries.h"
#include "pack/counted_input.h"
#include "pack/pack_header.h"
#include "platform/dialogs/dialogs.h"

namespace unzrp {

class RunReport final : public ExtractionListener, private ReadCounter {
 public:
  explicit RunReport(Dialogs& dialogs) : dialogs_(dialogs) {}

  // The pack `packPath` is open, its header not yet read.
  void Opened(const std::string& packPath);

  // Its header is not one of a pack, for the reason `why` (plain words): a desktop user is told
  // so, since the run then ends without a word.
  void NotAPack(const std::string& why);

  // Once the folder is chosen, before the first entry: the stream the entries are to be read
  // from, `pack` itself or `pack` counted.
  InputStream& Begin(InputStream& pack, const PackHeader& header, const std::string& folder);

  // Once the user has asked for the missing folders: the stream for writing, beneath them, the
  // entries skipped for want of them, and only those, from `pack` opened again.
  InputStream& BeginAgain(InputStream& pack);

  bool Wanted(std::size_t entry) override;
  void Writing(std::size_t entry) override;
  void Written(std::size_t entry) override;
  void Skipped(std::size_t entry, const std::string& reason, WriteRefusal kind) override;

  // Every entry has been written or skipped. True when the user asks for the missing folders.
  bool End();

  // The run ends on `failure`, whose message has gone to standard error.
  void ShowFailure(const StreamError& failure);

 private:
  using Clock = std::chrono::steady_clock;
  struct Outcome {
    bool reached = false;
    bool written = false;
    WriteRefusal refusal = WriteRefusal::NONE;
    std::string reason;
  };
  // Entries skipped for one reason (one missing folder or another, or one other refusal).
  struct SkippedGroup {
    WriteRefusal refusal = WriteRefusal::NONE;
    std::string reason;
    std::vector<std::string> names;    // as shown
    std::vector<std::string> folders;  // those missing, as shown
  };
  void Count(std::int64_t bytes) override;
  void Update();
  std::vector<SkippedGroup> GroupSkipped() const;
  void CloseProgress();
  std::size_t WrittenCount() const;
  std::string WrittenLine(const std::string& when) const;
  std::string SkippedText() const;
  void Restart(InputStream& pack);

  Dialogs& dialogs_;
  bool showsWindows_ = false;
  bool again_ = false;  // writing the entries that wanted folders, once they are made
  // A copy: a failure is shown once the run, and the header it read, are gone.
  std::optional<PackHeader> header_;
  std::string packPath_;
  std::string folder_;
  std::optional<CountedInput> counted_;
  std::vector<Outcome> outcomes_;  // one for each entry
  std::size_t entry_ = 0;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int64_t sinceLook_ = 0;  // bytes counted since the clock was last looked at
  Clock::time_point start_{};
  Clock::time_point shown_{};
  bool progressShown_ = false;
};

}  // namespace unzrp
