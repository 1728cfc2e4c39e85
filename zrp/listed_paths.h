// The PATHs that create and update read from a list file (-T FILE, --files-from FILE), in the
// file's order: one a line, or each ended by a zero byte (--null), for names that hold line ends.
// Empty lines name nothing, and a line may end in "\r\n" as well as "\n". "-" is standard input.
#pragma once

#include <string>
#include <vector>

namespace unzrp::zrp {

struct ListedPaths {
  std::vector<std::string> paths;
  std::string reason;  // why the list could not be read; empty when it was
  std::string source;  // the list as a message names it
};

ListedPaths ReadListedPaths(const std::string& list, bool nullEnded);

// The PATHs given, then those the list names when there is one (`list` empty: none).
ListedPaths AllPaths(std::vector<std::string> given, const std::string& list, bool nullEnded);

}  // namespace unzrp::zrp
