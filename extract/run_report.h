// What a run shows of its writing where the dialogs are windows: a window of progress once the
// writing has lasted half a second, brought up to date a few times a second from the loop that
// copies, and at the end a summary when entries were skipped; a failure's message then lists
// them too. Where the dialogs show no such windows (a console), it shows nothing and leaves the
// pack stream as it is.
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

  // Once the folder is chosen, before the first entry: the stream the entries are to be read
  // from, `pack` itself or `pack` counted.
  InputStream& Begin(InputStream& pack, const PackHeader& header, const std::string& folder);

  void Writing(std::size_t entry) override;
  void Skipped(std::size_t entry, const std::string& reason, WriteRefusal kind) override;

  // Every entry has been written or skipped.
  void End();

  // The run ends on a failure whose message has gone to standard error.
  void ShowFailure(const std::string& message);

 private:
  using Clock = std::chrono::steady_clock;
  void Count(std::int64_t bytes) override;
  void Update();
  void CloseProgress();

  Dialogs& dialogs_;
  bool showsWindows_ = false;
  const PackHeader* header_ = nullptr;
  std::string folder_;
  std::optional<CountedInput> counted_;
  std::vector<std::string> skipped_;  // each as its line in the summary
  std::size_t entry_ = 0;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int64_t sinceLook_ = 0;  // bytes counted since the clock was last looked at
  Clock::time_point start_{};
  Clock::time_point shown_{};
  bool progressShown_ = false;
};

}  // namespace unzrp
