// The names a folder holds, for the command-line tool's walk, and whether a name can be opened
// again as itself through a path. On Windows the folder is listed through the \\?\ form of its
// path, which works at any length.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp {

struct ListedName {
  std::string name;     // UTF-8, as listed
  std::string refusal;  // why a path to it would lead elsewhere (ReopeningRefusal); empty if not
};

struct Listing {
  std::optional<std::vector<ListedName>> names;  // none when the folder cannot be listed
  std::string reason;                            // then the system's words for why
};

// The names in the folder at `path`, without "." and "..", in the system's order.
Listing ListFolderNames(const std::string& path);

// The paths a command-line PATH stands for, where this system's shells leave wildcards to the
// program: on Windows, a PATH whose last component holds * or ? stands for every name in its
// folder (`base` for a relative PATH) that the component matches, case-blind and never
// through a short name, each as the PATH's folder followed by the name, in byte order; no
// other character is a wildcard, so a name with [ is itself. Elsewhere the shell has expanded
// them: every PATH stands for itself.
struct Expansion {
  std::optional<std::vector<std::string>> paths;  // none when the folder cannot be listed
  std::string reason;                             // then the system's words for why
};
Expansion ExpandWildcards(const std::string& base, const std::string& path);

// Why a path ending in the component `name` would lead to another file than the one so named;
// empty when it leads to that one. Windows drops the dots and spaces a name ends in ("a." is
// read as "a"), and a name that is not valid UTF-16 has no UTF-8 path; elsewhere every name
// leads to itself.
std::string ReopeningRefusal(std::string_view name);

}  // namespace unzrp
