// The two modal dialogs of a run, and the failure that ends one. Every answer is a path as UTF-8
// text, or the empty text when the user cancels.
#pragma once

#include <memory>
#include <string>

namespace unzrp {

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
  // standard error: dialogs of a desktop show the message and return once it is dismissed.
  // Dialogs on a console show nothing, since the message is already there.
  virtual void ShowFailure(const std::string& /*message*/) {}
};

// The best dialogs this session can show. `startFolder` is the folder the program was started
// from, against which typed relative answers are resolved.
std::unique_ptr<Dialogs> OpenDialogs(const std::string& startFolder);

}  // namespace unzrp
