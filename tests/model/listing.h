// What a folder holds, as the model test compares it: every item beneath a root folder, by its
// path relative to that root ("out/d1/f2": UTF-8, "/" between parts). In path order a folder
// comes before everything in it, so a listing can be made on disk from first to last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp::testing::model {

enum class Kind { FOLDER, FILE, LINK, FIFO, SOCKET, DEVICE };

struct Item {
  Kind kind = Kind::FILE;
  unsigned mode = 0;         // permission, set-user-ID, set-group-ID and sticky bits; 0 for a link
  std::string content;       // a file's bytes; a link's target, ROOT_MARK standing for the root
  unsigned links = 1;        // how many names a file has
  std::uint64_t device = 0;  // a device's number
  std::string sameFileAs;    // made as another name of this earlier path; never compared
};

using Listing = std::map<std::string, Item>;

inline Item ItemOf(Kind kind, unsigned mode) {
  Item item;
  item.kind = kind;
  item.mode = mode;
  return item;
}

// Absolute link targets name the root this way, so that listings of different roots compare.
inline constexpr std::string_view ROOT_MARK = "$ROOT";

// Stored bytes as a person can read them: printable ASCII as it is, "\" doubled, every other
// byte as \xHH.
std::string Printable(std::string_view bytes);

// "a file of 10 bytes, mode 0644", "a link to d1", ...
std::string Describe(const Item& item);

// One line for each path whose item differs ("out/A: expected nothing, found a file of ...");
// none when the listings match.
std::vector<std::string> Differences(const Listing& expected, const Listing& actual);

}  // namespace unzrp::testing::model
