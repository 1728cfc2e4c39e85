/*
 * Reads a whole list into memory, cuts it into paths at the chosen end byte, and appends them to
 * the paths given directly. When the list cannot be opened, the reason is set and AllPaths still
 * returns the given paths, so a caller must look at the reason before using them.
 */
#include "zrp/listed_paths.h"

#include <array>
#include <memory>

#include "platform/files/file_stream.h"

namespace unzrp::zrp {

ListedPaths ReadListedPaths(const std::string& list, bool nullEnded) {
  ListedPaths listed;
  listed.source = list == "-" ? "standard input" : list;
  const OpenedInput opened = list == "-" ? OpenStandardInput() : OpenForReading(list);
  if (!opened.file) {
    listed.reason = opened.reason;
    return listed;
  }
  InputFile* const file = opened.file.get();
  std::string text;
  std::array<std::byte, 1 << 16> buffer{};
  for (std::size_t got; (got = file->ReadSome(buffer.data(), buffer.size())) > 0;) {
    text.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  const char end = nullEnded ? '\0' : '\n';
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find(end, start);
    // The last path needs no end byte: "a\nb" gives "a" and "b".
    if (stop == std::string::npos) stop = text.size();
    std::string path = text.substr(start, stop - start);
    // In a zero-ended list a final '\r' stays, as part of the name.
    if (!nullEnded && path.ends_with('\r')) path.pop_back();
    if (!path.empty()) listed.paths.push_back(std::move(path));
    start = stop + 1;
  }
  return listed;
}

ListedPaths AllPaths(std::vector<std::string> given, const std::string& list, bool nullEnded) {
  if (list.empty()) return {std::move(given), {}, {}};
  ListedPaths listed = ReadListedPaths(list, nullEnded);
  given.insert(given.end(), listed.paths.begin(), listed.paths.end());
  listed.paths = std::move(given);
  return listed;
}

}  // namespace unzrp::zrp
