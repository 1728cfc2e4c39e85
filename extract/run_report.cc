/*
 * Keeps an outcome for each entry of a run and turns them into a progress window, a closing
 * summary or a failure message. Begin must come before the listener calls, since it copies the
 * header and sizes the outcomes. Those calls and the bytes reported to Count then lead to Update,
 * which decides whether the window is due. When End returns true, BeginAgain starts a second pass
 * over the same outcomes, so the last summary covers both passes.
 */
#include "extract/run_report.h"

#include <algorithm>
#include <filesystem>

#include "extract/entry_verdict.h"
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

// The folder that an entry's name needs, as the system writes it.
std::string NeededFolder(const std::string& name) {
  // Judged again from the name, because an outcome keeps the reason for a refusal but not the
  // verdict's folder.
  std::string folder = JudgeEntry(name).folder;
  std::replace(folder.begin(), folder.end(), '/',
               static_cast<char>(std::filesystem::path::preferred_separator));
  return folder;
}

}  // namespace

void RunReport::Opened(const std::string& packPath) { packPath_ = packPath; }

void RunReport::NotAPack(const std::string& why) {
  if (!dialogs_.ShowsRunWindows()) return;
  dialogs_.ShowFailure(
      {.text = ShownText(packPath_) + " is not a pack this program can unpack: " + why + ".",
       .folder = {}});
}

InputStream& RunReport::Begin(InputStream& pack, const PackHeader& header,
                              const std::string& folder) {
  showsWindows_ = dialogs_.ShowsRunWindows();
  // Set even where no windows are shown: ShowFailure takes an empty header_ to mean that the
  // failure came while the header was being read.
  header_ = header;
  folder_ = folder;
  outcomes_.assign(header.entryCount, Outcome{});
  if (!showsWindows_) return pack;
  Restart(pack);
  return *counted_;
}

InputStream& RunReport::BeginAgain(InputStream& pack) {
  // Set before Restart, whose total asks Wanted and must count only the entries skipped for a
  // missing folder.
  again_ = true;
  Restart(pack);
  return *counted_;
}

void RunReport::Restart(InputStream& pack) {
  total_ = 0;
  for (std::size_t j = 0; j < header_->entryCount; ++j) {
    if (Wanted(j)) total_ += std::max(header_->sizes[j], 0);
  }
  done_ = 0;
  sinceLook_ = 0;
  start_ = Clock::now();
  // The cast has to be made here, inside the class: ReadCounter is a private base, and emplace
  // could not convert to it. CountedInput holds references, so each pass constructs a new one, and
  // `pack` must outlive its use.
  counted_.emplace(pack, static_cast<ReadCounter&>(*this));
}

bool RunReport::Wanted(std::size_t entry) {
  return !again_ || outcomes_[entry].refusal == WriteRefusal::FOLDER_MISSING;
}

void RunReport::Writing(std::size_t entry) {
  // Recorded before the test for windows, because ShowFailure names this entry in either case.
  entry_ = entry;
  if (!showsWindows_) return;
  // On the second pass this replaces the missing folder refusal. Should the write then fail, the
  // entry counts as neither written nor skipped.
  outcomes_[entry] = {
      .reached = true, .written = false, .refusal = WriteRefusal::NONE, .reason = {}};
  Update();
}

void RunReport::Written(std::size_t entry) {
  if (showsWindows_) outcomes_[entry].written = true;
}

void RunReport::Skipped(std::size_t entry, const std::string& reason, WriteRefusal kind) {
  entry_ = entry;
  if (!showsWindows_) return;
  outcomes_[entry] = {.reached = true, .written = false, .refusal = kind, .reason = reason};
  Update();
}

void RunReport::Count(std::int64_t bytes) {
  done_ += bytes;
  sinceLook_ += bytes;
  // Small reads add up until the clock is worth a look: four of 256 KiB cause one call of Update.
  if (sinceLook_ < LOOK_EVERY_BYTES) return;
  sinceLook_ = 0;
  Update();
}

void RunReport::Update() {
  const Clock::time_point now = Clock::now();
  // The first showing waits for 500 ms from the start of the pass, later ones for 200 ms from the
  // last. Calls at 450, 510, 650 and 710 ms show progress at 510 and 710 only.
  if (now - start_ < SHOW_AFTER || (progressShown_ && now - shown_ < SHOW_EVERY)) return;
  shown_ = now;
  progressShown_ = true;
  // The total is 0 when every wanted entry is empty, and the fraction then stays 0 rather than
  // dividing by it.
  const double fraction = total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 0;
  dialogs_.ShowProgress({.pack = ShownText(packPath_),
                         .folder = ShownText(folder_),
                         .entry = ShownText(header_->names[entry_]),
                         .position = "entry " + std::to_string(entry_ + 1) + " of " +
                                     std::to_string(header_->entryCount),
                         .fraction = std::min(fraction, 1.0)});
}

void RunReport::CloseProgress() {
  if (!progressShown_) return;
  dialogs_.CloseProgress();
  // Cleared so that a second close does nothing and a second pass can show the window anew.
  progressShown_ = false;
}

std::size_t RunReport::WrittenCount() const {
  return static_cast<std::size_t>(std::count_if(
      outcomes_.begin(), outcomes_.end(), [](const Outcome& outcome) { return outcome.written; }));
}

std::string RunReport::WrittenLine(const std::string& when) const {
  std::string line = "Written into ";
  line.append(ShownText(folder_)).append(when).append(": ");
  line.append(std::to_string(WrittenCount())).append(" of ").append(Entries(header_->entryCount));
  return line.append(".");
}

std::vector<RunReport::SkippedGroup> RunReport::GroupSkipped() const {
  std::vector<SkippedGroup> groups;
  for (std::size_t j = 0; j < outcomes_.size(); ++j) {
    const Outcome& outcome = outcomes_[j];
    // An entry with no refusal that is not written was never reached, or was being written when
    // the run failed; it belongs to no group.
    if (outcome.written || outcome.refusal == WriteRefusal::NONE) continue;
    const bool folderMissing = outcome.refusal == WriteRefusal::FOLDER_MISSING;
    // The reason for a missing folder names that folder, so those entries are matched by refusal
    // alone: one lacking A and one lacking B share a group, and `folders` lists both. Other
    // refusals must agree in their reason too.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const SkippedGroup& each) {
      return each.refusal == outcome.refusal && (folderMissing || each.reason == outcome.reason);
    });
    if (group == groups.end()) {
      SkippedGroup added;
      added.refusal = outcome.refusal;
      added.reason = outcome.reason;
      group = groups.insert(groups.end(), std::move(added));
    }
    group->names.push_back(ShownText(header_->names[j]));
    const std::string folder = folderMissing ? ShownText(NeededFolder(header_->names[j])) : "";
    if (folderMissing &&
        std::find(group->folders.begin(), group->folders.end(), folder) == group->folders.end()) {
      group->folders.push_back(folder);
    }
  }
  return groups;
}

// The entries skipped, grouped by reason in the order the reasons first came, each group with a
// line that says why, then the entries' names.
std::string RunReport::SkippedText() const {
  std::string text;
  for (const SkippedGroup& group : GroupSkipped()) {
    const std::size_t count = group.names.size();
    // Every group opens with two newlines, which lets the text follow WrittenLine directly;
    // ShowFailure relies on this when it cuts one off.
    text.append("\n\n").append(Entries(count));
    if (group.refusal == WriteRefusal::FOLDER_MISSING) {
      text.append(count == 1 ? " needs " : " need ");
      text.append(group.folders.size() == 1 ? "a folder that does not" : "folders that do not");
      text.append(" exist in ").append(ShownText(folder_)).append(":");
      for (std::size_t i = 0; i < group.folders.size(); ++i) {
        text.append(i == 0 ? " " : ", ").append(group.folders[i]);
      }
    } else {
      text.append(count == 1 ? " was" : " were").append(" not written: ");
      text.append(ShownText(group.reason));
    }
    for (const std::string& name : group.names) text.append("\n").append(name);
  }
  return text;
}

bool RunReport::End() {
  CloseProgress();
  if (!showsWindows_) return false;
  // Offered on the first pass only, so folders still missing after the second cannot start a
  // third.
  const bool offersFolders =
      !again_ && std::any_of(outcomes_.begin(), outcomes_.end(), [](const Outcome& outcome) {
        return outcome.refusal == WriteRefusal::FOLDER_MISSING;
      });
  const std::string skipped = SkippedText();
  // A run that wrote every entry says nothing; the second pass shows what became of it.
  if (skipped.empty() && !again_) return false;
  const SummaryAnswer answer = dialogs_.ShowSummary(
      {.text = WrittenLine("") + skipped, .folder = folder_, .offersFolders = offersFolders});
  return offersFolders && answer == SummaryAnswer::MAKE_FOLDERS;
}

void RunReport::ShowFailure(const StreamError& failure) {
  // Closed first, so that the progress window does not stay up while the failure is shown.
  CloseProgress();
  std::string text = failure.what();
  text.append("\n\n");
  const std::string pack = ShownText(packPath_);
  const std::string reason = ShownText(failure.Reason());
  if (!header_) {
    if (reason.empty()) {
      text.append(pack).append(" is not a pack this program can unpack: it ends before the ");
      text.append(std::to_string(HEADER_BYTES)).append(" bytes of a pack's header.");
    } else {
      text.append(pack).append(" cannot be read: ").append(reason).append(".");
    }
    dialogs_.ShowFailure({.text = text, .folder = {}});
    return;
  }
  std::string entry = ShownText(header_->names[entry_]);
  entry.append(" (entry ").append(std::to_string(entry_ + 1)).append(" of ");
  entry.append(std::to_string(header_->entryCount)).append(")");
  // A read failure without a reason is taken as the pack's early end; one with a reason is
  // reported in those words.
  if (failure.Kind() == StreamFailure::READ && reason.empty()) {
    text.append(pack).append(" ends before its last entry, in the data of ").append(entry);
    text.append(": the pack is cut or damaged.");
  } else if (failure.Kind() == StreamFailure::READ) {
    text.append(pack).append(" cannot be read in the data of ").append(entry).append(": ");
    text.append(reason).append(".");
  } else {
    text.append(entry).append(" cannot be written into ").append(ShownText(folder_)).append(": ");
    text.append(reason.empty() ? "the disk may be full" : reason).append(".");
  }
  text.append("\n").append(WrittenLine(" before it"));
  const std::string skipped = SkippedText();
  // Dropping the first of the two leading newlines puts the first group on the line right below
  // this heading.
  if (!skipped.empty()) text.append("\n\nSkipped before it:").append(skipped.substr(1));
  dialogs_.ShowFailure({.text = text, .folder = WrittenCount() > 0 ? folder_ : std::string()});
}

}  // namespace unzrp
