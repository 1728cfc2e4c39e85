// zrp check: whether unzrp would extract the pack whole, entry by entry, without writing a byte.
#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "extract/shown_text.h"
#include "platform/files/name_rules.h"
#include "zrp/commands.h"
#include "zrp/messages.h"
#include "zrp/pack_input.h"

namespace unzrp::zrp {
namespace {

std::vector<std::string_view> ComponentsOf(std::string_view name) {
  std::vector<std::string_view> components;
  for (;;) {
    const std::size_t separator = name.find_first_of("/\\");
    components.push_back(name.substr(0, separator));
    if (separator == std::string_view::npos) return components;
    name.remove_prefix(separator + 1);
  }
}

// Why unzrp never writes an entry of this name, wherever it is extracted; empty when it may.
std::string RefusalOf(const std::string& name) {
  if (name.empty()) return "its name is empty";
  const std::vector<std::string_view> components = ComponentsOf(name);
  for (const std::string_view component : components) {
    const std::string refusal = ComponentRefusal(component);
    if (!refusal.empty()) return "the component " + Quoted(component) + " " + refusal;
  }
  const std::string_view last = components.back();
  if (last.empty() || last == ".") return "its name is a folder's, not a file's";
  return {};
}

// The folders an entry's name needs, as stored; empty when it needs none.
std::string FoldersOf(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  const std::size_t last = name.find_last_of("/\\");
  if (first == std::string::npos || last == std::string::npos || last < first) return {};
  return name.substr(first, last - first);
}

// How many bytes follow the header, up to `wanted`, read through because the size of the file
// cannot be told (a pipe, say).
std::int64_t BytesAfterHeader(InputStream& pack, std::int64_t wanted) {
  std::array<std::byte, 1 << 16> buffer{};
  std::int64_t total = 0;
  while (total < wanted) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(wanted - total, static_cast<std::int64_t>(buffer.size())));
    const std::size_t got = pack.ReadSome(buffer.data(), want);
    if (got == 0) break;
    total += static_cast<std::int64_t>(got);
  }
  return total;
}

std::string Entry(const PackHeader& header, std::size_t j) {
  return "entry " + std::to_string(j) + " " + Quoted(header.names[j]);
}

}  // namespace

int Check(const CheckOptions& options) {
  std::optional<PackInput> pack = OpenPack(options.pack);
  if (!pack) return EXIT_FAILED;
  const PackHeader& header = pack->header;
  const std::int64_t dataEnd = DataStart(header, header.entryCount);
  // One byte more than the data needs tells whether anything follows it.
  const std::int64_t packEnd =
      pack->fileSize ? *pack->fileSize
                     : static_cast<std::int64_t>(HEADER_BYTES) +
                           BytesAfterHeader(*pack->file,
                                            dataEnd - static_cast<std::int64_t>(HEADER_BYTES) + 1);

  std::string report;
  int problems = 0;
  std::map<std::string, std::size_t> firstOfName;
  for (std::size_t j = 0; j < header.entryCount; ++j) {
    const std::string& name = header.names[j];
    const std::int64_t start = DataStart(header, j);
    const std::int64_t size = DataSize(header, j);
    if (start + size > packEnd) {
      ++problems;
      report += Entry(header, j) + " needs " + std::to_string(size) + " bytes from offset " +
                std::to_string(start) + ", the pack ends at " + std::to_string(packEnd) + "\n";
    }
    const std::string refusal = RefusalOf(name);
    if (!refusal.empty()) {
      ++problems;
      report += Entry(header, j) + " is never written: " + refusal + "\n";
      continue;
    }
    const std::string folders = FoldersOf(name);
    if (!folders.empty()) {
      report += "note: " + Entry(header, j) + " needs the folder " + ShownText(folders) +
                " (zrp extract --mkdirs makes it)\n";
    }
    if (header.sizes[j] < 0) {
      report += "note: " + Entry(header, j) + " has the size " + std::to_string(header.sizes[j]) +
                ": it is written as an empty file\n";
    }
    const auto [first, isFirst] = firstOfName.emplace(name, j);
    if (!isFirst) {
      report += "note: " + Entry(header, j) + " has the name of entry " +
                std::to_string(first->second) + ": the later one is what stays\n";
    }
  }
  if (packEnd > dataEnd) {
    report += pack->fileSize ? "note: " + std::to_string(packEnd - dataEnd) +
                                   " bytes after the last entry, never read\n"
                             : "note: bytes after the last entry, never read\n";
  }
  const std::string entries =
      std::to_string(header.entryCount) + (header.entryCount == 1 ? " entry" : " entries");
  if (problems == 0) {
    report += ShownText(options.pack) + ": " + entries + ", " +
              std::to_string(dataEnd - HEADER_BYTES) +
              " bytes of data: unzrp writes every entry whole\n";
  } else {
    report += ShownText(options.pack) + ": " + entries + ", " + std::to_string(problems) +
              (problems == 1 ? " problem" : " problems") +
              ": unzrp does not write every entry whole\n";
  }
  Print(report);
  return problems == 0 ? EXIT_DONE : EXIT_PROBLEMS;
}

}  // namespace unzrp::zrp
