#include "extract/run_report.h"

#include <algorithm>

#include "pack/shown_text.h"

namespace unzrp {
namespace {

// A run that ends sooner shows no window at all; one that lasts is told of a few times a second.
constexpr auto SHOW_AFTER = std::chrono::milliseconds(500);
constexpr auto SHOW_EVERY = std::chrono::milliseconds(200);

// Reading the clock between these many bytes costs nothing beside moving them.
constexpr std::int64_t LOOK_EVERY_BYTES = std::int64_t{1} << 20;

std::string Entries(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

}  // namespace

InputStream& RunReport::Begin(InputStream& pack, const PackHeader& header,
                              const std::string& folder) {
  showsWindows_ = dialogs_.ShowsRunWindows();
  if (!showsWindows_) return pack;
  header_ = &header;
  folder_ = folder;
  for (std::size_t j = 0; j < header.entryCount; ++j) total_ += std::max(header.sizes[j], 0);
  start_ = Clock::now();
  return counted_.emplace(pack, static_cast<ReadCounter&>(*this));
}

void RunReport::Writing(std::size_t entry) {
  entry_ = entry;
  if (showsWindows_) Update();
}

void RunReport::Skipped(std::size_t entry, const std::string& reason, WriteRefusal kind) {
  entry_ = entry;
  if (!showsWindows_) return;
  // A missing folder is told with where it is missing: the folder chosen, which a desktop user
  // may not have in mind as the place the pack's folders must already be.
  const std::string& name = header_->names[entry];
  const bool folderMissing = kind == WriteRefusal::FOLDER_MISSING;
  skipped_.push_back(ShownText(name + ": " + reason + (folderMissing ? " in " + folder_ : "")));
  Update();
}

void RunReport::Count(std::int64_t bytes) {
  done_ += bytes;
  sinceLook_ += bytes;
  if (sinceLook_ < LOOK_EVERY_BYTES) return;
  sinceLook_ = 0;
  Update();
}

void RunReport::Update() {
  const Clock::time_point now = Clock::now();
  if (now - start_ < SHOW_AFTER || (progressShown_ && now - shown_ < SHOW_EVERY)) return;
  shown_ = now;
  progressShown_ = true;
  const double fraction = total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 0;
  dialogs_.ShowProgress({.entry = ShownText(header_->names[entry_]),
                         .position = "entry " + std::to_string(entry_ + 1) + " of " +
                                     std::to_string(header_->entryCount),
                         .fraction = std::min(fraction, 1.0)});
}

void RunReport::CloseProgress() {
  if (!progressShown_) return;
  dialogs_.CloseProgress();
  progressShown_ = false;
}

void RunReport::End() {
  CloseProgress();
  if (skipped_.empty()) return;
  std::string text = "Written into " + ShownText(folder_) + ": " +
                     std::to_string(header_->entryCount - skipped_.size()) + " of " +
                     Entries(header_->entryCount) + ".\n\nSkipped:";
  for (const std::string& line : skipped_) text += "\n" + line;
  dialogs_.ShowSummary({.text = text, .folder = folder_});
}

void RunReport::ShowFailure(const std::string& message) {
  CloseProgress();
  std::string text = message;
  if (!skipped_.empty()) text += "\n\nSkipped before it:";
  for (const std::string& line : skipped_) text += "\n" + line;
  dialogs_.ShowFailure(text);
}

}  // namespace unzrp
