// Dialogs on the console, for sessions without a graphical display, and for scripts.
//
// Each dialog reads one line from standard input; an empty line or the end of input cancels.
// "~/" stands for the home folder and relative answers are resolved against the start folder.
// A path of the wrong kind is rejected and the next line is read, as a real dialog stays open on
// a bad choice. Only when standard input is a terminal do the dialogs speak, and then only to
// the terminal itself: standard output and standard error stay the program's own. There the
// title is a prompt ending in ": ", and an end of input (Ctrl-D) ends the prompt's line.
#pragma once

#include <cstdio>
#include <string>

#include "platform/dialogs/dialogs.h"

namespace unzrp {

class ConsoleDialogs final : public Dialogs {
 public:
  explicit ConsoleDialogs(std::string startFolder);
  ~ConsoleDialogs() override;
  ConsoleDialogs(const ConsoleDialogs&) = delete;
  ConsoleDialogs& operator=(const ConsoleDialogs&) = delete;

  std::string RequestFile(const std::string& title, const std::string& filter, bool save,
                          const std::string& initialPath) override;
  std::string RequestDir(const std::string& title, const std::string& initialPath) override;

 private:
  enum class Want { FILE, FOLDER };
  std::string Ask(const std::string& title, Want want);
  void Say(const std::string& text);

  std::string startFolder_;
  std::FILE* terminal_ = nullptr;  // open only when standard input is a terminal
};

}  // namespace unzrp
