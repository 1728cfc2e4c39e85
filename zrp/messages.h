// zrp's words on its two streams: requested output on standard output, and every problem on
// standard error as "zrp: FILE: reason", each a line of its own. A name or a path is shown
// through ShownText (pack/shown_text.h), so that no stored name reaches a terminal raw.
//
// Only a command speaks: what lies below it returns its complaints, and the command writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace unzrp::zrp {

// A problem to be told: which file, and why.
struct Complaint {
  std::string file;
  std::string reason;
};

// Writes the text as it is: a caller shows each name in it through ShownText, and --json none.
// False, with standard output named and the system's reason told, when it cannot be written:
// the command then fails, as a write to any file does.
bool Print(std::string_view text);
// The whole line is shown through ShownText, which leaves the text it made (Quoted) as it is.
void Complain(std::string_view file, std::string_view reason);
void Complain(const Complaint& complaint);
void Complain(const std::vector<Complaint>& complaints);  // each, in order

// Each NAME that found no entry, told ("zrp: NAME: is not in the pack"); whether there was one.
bool ComplainOfMissing(const std::vector<std::string>& names);

// A stored name as a message shows it: in double quotes, as ShownText shows it.
std::string Quoted(std::string_view name);

// A path beneath `folder` as a message shows it, with the system's own separator ("\" on
// Windows) where one is added; `relative` has "/" between its components.
std::string PathInFolder(const std::string& folder, std::string relative);

// Where the entry stored as `name` is written beneath `folder`, as a message shows it.
std::string EntryPathIn(const std::string& folder, std::string name);

}  // namespace unzrp::zrp
