#include "zrp/listed_paths.h"

#include <array>
#include <memory>

#include "platform/files/file_facts.h"
#include "platform/files/file_stream.h"
#include "zrp/messages.h"

namespace unzrp::zrp {

ListedPaths ReadListedPaths(const std::string& list, bool nullEnded) {
  ListedPaths listed;
  const std::unique_ptr<InputFile> file = list == "-" ? OpenStandardInput() : OpenForReading(list);
  if (!file) {
    listed.reason = LastErrorText();
    return listed;
  }
  std::string text;
  std::array<std::byte, 1 << 16> buffer{};
  for (std::size_t got; (got = file->ReadSome(buffer.data(), buffer.size())) > 0;) {
    text.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  const char end = nullEnded ? '\0' : '\n';
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    std::string path = text.substr(start, stop - start);
    if (!nullEnded && path.ends_with('\r')) path.pop_back();
    if (!path.empty()) listed.paths.push_back(std::move(path));
    start = stop + 1;
  }
  return listed;
}

std::optional<std::vector<std::string>> AllPaths(std::vector<std::string> given,
                                                 const std::string& list, bool nullEnded) {
  if (list.empty()) return given;
  ListedPaths listed = ReadListedPaths(list, nullEnded);
  if (!listed.reason.empty()) {
    Complain(list == "-" ? "standard input" : list, listed.reason);
    return std::nullopt;
  }
  given.insert(given.end(), listed.paths.begin(), listed.paths.end());
  return given;
}

}  // namespace unzrp::zrp
