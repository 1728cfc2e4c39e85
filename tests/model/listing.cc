/*
 * Compares two listings in memory and words each difference as one line of a report. Differences
 * gathers the paths of both sides, looks each up in both, and drops the pairs that Same accepts.
 * What is left goes to Difference, which words either side through Describe and adds where two
 * files' bytes part. Nothing here reads the disk or keeps state between calls.
 */
#include "tests/model/listing.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace unzrp::testing::model {
namespace {

std::string Octal(unsigned mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Link counts matter only between files and device numbers only between devices, so a folder's
// link count never makes a difference. A field added to Item is ignored until it is compared here.
bool Same(const Item& a, const Item& b) {
  return a.kind == b.kind && a.mode == b.mode && a.content == b.content &&
         (a.kind != Kind::FILE || a.links == b.links) &&
         (a.kind != Kind::DEVICE || a.device == b.device);
}

std::string Difference(const std::string& path, const Item* expected, const Item* actual) {
  std::string line = path + ": expected " +
                     (expected != nullptr ? Describe(*expected) : "nothing") + ", found " +
                     (actual != nullptr ? Describe(*actual) : "nothing");
  if (expected != nullptr && actual != nullptr && expected->kind == Kind::FILE &&
      actual->kind == Kind::FILE && expected->content != actual->content) {
    // Giving both ends stops the search at the shorter content: "abc" against "abcd" reports
    // offset 3.
    const auto [at, unused] = std::mismatch(expected->content.begin(), expected->content.end(),
                                            actual->content.begin(), actual->content.end());
    line += "; the bytes differ from offset " + std::to_string(at - expected->content.begin());
  }
  return line;
}

}  // namespace

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and print as eight hex digits,
    // too long for the buffer.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

std::string Describe(const Item& item) {
  switch (item.kind) {
    case Kind::FOLDER:
      return "a folder, mode " + Octal(item.mode);
    case Kind::FILE: {
      std::string text = "a file of " + Plural(item.content.size(), "byte", "bytes");
      // Longer contents are left out, so two files of equal size and mode read the same here;
      // Difference's offset tells them apart.
      if (!item.content.empty() && item.content.size() <= 8) {
        text += " \"" + Printable(item.content) + "\"";
      }
      text += ", mode " + Octal(item.mode);
      if (item.links != 1) text += ", " + Plural(item.links, "name", "names");
      return text;
    }
    case Kind::LINK:
      return "a link to " + Printable(item.content);
    case Kind::FIFO:
      return "a FIFO, mode " + Octal(item.mode);
    case Kind::SOCKET:
      return "a socket, mode " + Octal(item.mode);
    case Kind::DEVICE:
      return "a device " + std::to_string(major(item.device)) + "," +
             std::to_string(minor(item.device)) + ", mode " + Octal(item.mode);
  }
  return "?";
}

std::vector<std::string> Differences(const Listing& expected, const Listing& actual) {
  // The set keeps a path found in both listings once and puts the report in path order.
  std::set<std::string> paths;
  for (const auto& [path, item] : expected) paths.insert(path);
  for (const auto& [path, item] : actual) paths.insert(path);
  std::vector<std::string> lines;
  for (const std::string& path : paths) {
    const auto wanted = expected.find(path);
    const auto found = actual.find(path);
    // Each path came from one of the listings, so at most one of these two pointers is null.
    const Item* want = wanted == expected.end() ? nullptr : &wanted->second;
    const Item* have = found == actual.end() ? nullptr : &found->second;
    if (want != nullptr && have != nullptr && Same(*want, *have)) continue;
    lines.push_back(Difference(Printable(path), want, have));
  }
  return lines;
}

}  // namespace unzrp::testing::model
