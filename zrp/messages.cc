#include "zrp/messages.h"

#include <cstdio>

#include "platform/command_line.h"

namespace unzrp::zrp {

void Print(std::string_view text) { WriteText(stdout, text); }

void Complain(std::string_view file, std::string_view reason) {
  std::string line = "zrp: ";
  line += file;
  line += ": ";
  line += reason;
  line += '\n';
  WriteText(stderr, line);
}

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

}  // namespace unzrp::zrp
