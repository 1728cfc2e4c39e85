/*
 * Builds and writes the program's lines: output through Print, problems through the Complain
 * overloads, which all end in the one taking a file and a reason. Print uses that one too when
 * standard output fails. For paths, EntryPathIn prepares a stored name and leaves the joining to
 * PathInFolder.
 */
#include "zrp/messages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "pack/shown_text.h"
#include "platform/process/command_line.h"

namespace unzrp::zrp {

bool Print(std::string_view text) {
  const std::string failure = WriteText(stdout, text);
  if (failure.empty()) return true;
  Complain("standard output", failure);
  return false;
}

void Complain(std::string_view file, std::string_view reason) {
  std::string line = "zrp: ";
  line += file;
  line += ": ";
  line += reason;
  WriteText(stderr, ShownText(line) + '\n');
}

void Complain(const Complaint& complaint) { Complain(complaint.file, complaint.reason); }

void Complain(const std::vector<Complaint>& complaints) {
  for (const Complaint& complaint : complaints) Complain(complaint);
}

bool ComplainOfMissing(const std::vector<std::string>& names) {
  for (const std::string& name : names) Complain(name, "is not in the pack");
  return !names.empty();
}

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text += ShownText(name);
  text += '"';
  return text;
}

std::string PathInFolder(const std::string& folder, std::string relative) {
  constexpr auto SEPARATOR = static_cast<char>(std::filesystem::path::preferred_separator);
  std::replace(relative.begin(), relative.end(), '/', SEPARATOR);
  if (folder.empty()) return relative;
  if (relative.empty()) return folder;
  const char last = folder.back();
  // A folder that already ends in a separator gets no second one: "out/" and "a" give "out/a".
  return folder + (last == '/' || last == SEPARATOR ? "" : std::string(1, SEPARATOR)) + relative;
}

std::string EntryPathIn(const std::string& folder, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  // Leading separators go, so "\a\b" becomes "a/b"; a name of separators alone becomes empty,
  // which shows the folder itself.
  name.erase(0, name.find_first_not_of('/'));
  return PathInFolder(folder, name);
}

}  // namespace unzrp::zrp
