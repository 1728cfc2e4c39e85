#include "platform/dialogs/console_dialogs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "pack/shown_text.h"

namespace unzrp {
namespace fs = std::filesystem;

ConsoleDialogs::ConsoleDialogs(std::string startFolder) : startFolder_(std::move(startFolder)) {
  if (::isatty(STDIN_FILENO) != 0) terminal_ = std::fopen("/dev/tty", "w");
}

ConsoleDialogs::~ConsoleDialogs() {
  if (terminal_ != nullptr) std::fclose(terminal_);
}

std::string ConsoleDialogs::RequestFile(const std::string& title, const std::string& /*filter*/,
                                        bool /*save*/, const std::string& /*initialPath*/) {
  return Ask(title, Want::FILE);
}

std::string ConsoleDialogs::RequestDir(const std::string& title,
                                       const std::string& /*initialPath*/) {
  return Ask(title, Want::FOLDER);
}

void ConsoleDialogs::Say(const std::string& text) {
  if (terminal_ == nullptr) return;
  std::fputs(text.c_str(), terminal_);
  std::fflush(terminal_);
}

std::string ConsoleDialogs::Ask(const std::string& title, Want want) {
  for (;;) {
    Say(title + ": ");
    std::string line;
    // End of input typed on the terminal (Ctrl-D) leaves the cursor on the prompt's line.
    if (!std::getline(std::cin, line)) {
      Say("\n");
      return {};
    }
    if (std::cin.eof()) Say("\n");  // an answer ended by Ctrl-D rather than Return
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return {};

    fs::path path(line);
    if (line.starts_with("~/")) {
      const char* home = std::getenv("HOME");
      path = fs::path(home != nullptr ? home : "") / line.substr(2);
    } else if (path.is_relative()) {
      path = fs::path(startFolder_) / path;
    }

    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A rejected answer is shown back as typed, but never raw: it could hold any byte.
    if (!fs::exists(status)) {
      Say("No such file or folder: " + ShownText(line) + "\n");
    } else if (want == Want::FILE && fs::is_directory(status)) {
      Say("That is a folder; a file is wanted: " + ShownText(line) + "\n");
    } else if (want == Want::FOLDER && !fs::is_directory(status)) {
      Say("That is not a folder: " + ShownText(line) + "\n");
    } else {
      return path.string();
    }
  }
}

}  // namespace unzrp
