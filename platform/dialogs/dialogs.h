// The two modal dialogs of a run, the failure that ends one, and on a desktop the windows that
// follow the writing. Every answer is a path as UTF-8 text, or the empty text when the user
// cancels; every text shown is UTF-8, ready to show.
#pragma once

#include <memory>
#include <string>

namespace unzrp {

// How far the writing has come.
struct ProgressView {
  std::string pack;      // the pack's path, as chosen
  std::string folder;    // the chosen folder
  std::string entry;     // the name of the entry whose data is being read
  std::string position;  // where that entry stands among all ("entry 3 of 128")
  double fraction = 0;   // of the bytes of every entry's data, 0 to 1
};

// The end of a run that skipped entries.
struct SummaryView {
  std::string text;    // what was written where, and the entries skipped, grouped by reason
  std::string folder;  // the chosen folder, as the user chose it, for a button that opens it
  bool offersFolders = false;  // a button makes the missing folders and writes their entries
};

// What the user answered to a summary.
enum class SummaryAnswer { CLOSE, MAKE_FOLDERS };

// A failure that ended a run, or a file picked that is no pack.
struct FailureView {
  std::string text;    // the failure's message, then in plain words what it means
  std::string folder;  // where entries were written before it, for a button that opens it; or
                       // empty when nothing was written
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A file-open (or save) dialog. An empty filter lists every file; an empty initial path
  // preselects nothing. Returns the full path of the chosen file.
  virtual std::string RequestFile(const std::string& title, const std::string& filter, bool save,
                                  const std::string& initialPath) = 0;

  // A folder picker. Returns the path of the chosen folder.
  virtual std::string RequestDir(const std::string& title, const std::string& initialPath) = 0;

  // Called after a failure's message has gone to standard error, for a user who cannot see
  // standard error, and for a picked file that is no pack: dialogs of a desktop show it in a
  // window titled "unzrp" and return once it is dismissed. Dialogs on a console show nothing.
  virtual void ShowFailure(const FailureView& /*failure*/) {}

  // Whether the three operations below show anything: only for a user who sees no console that
  // outlasts the run. Elsewhere they do nothing, and a run need not prepare what they show.
  virtual bool ShowsRunWindows() const { return false; }

  // Puts up a small window of progress, or brings it up to date, handles what waits for it on
  // this thread, and returns at once. There is no way to cancel: writing cannot be undone.
  virtual void ShowProgress(const ProgressView& /*progress*/) {}

  // Takes the window of progress off the screen, where it is there.
  virtual void CloseProgress() {}

  // A modal window with the summary's text, a button that opens the folder in the desktop's
  // file manager, one that makes the missing folders where the summary offers it, and one that
  // closes it; returns once it is closed, or the folders are asked for.
  virtual SummaryAnswer ShowSummary(const SummaryView& /*summary*/) { return SummaryAnswer::CLOSE; }
};

// The best dialogs this session can show. `startFolder` is the folder the program was started
// from, against which typed relative answers are resolved.
std::unique_ptr<Dialogs> OpenDialogs(const std::string& startFolder);

}  // namespace unzrp
