#include <unistd.h>

#include "platform/process/command_line.h"
#include "platform/process/startup.h"

namespace unzrp {

std::vector<std::string> StartCommandLine(int argc, char** argv) {
  IgnoreWriteSignals();
  return {argv, argv + argc};
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace unzrp
