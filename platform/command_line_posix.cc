#include <unistd.h>

#include <csignal>

#include "platform/command_line.h"

namespace unzrp {

std::vector<std::string> StartCommandLine(int argc, char** argv) {
  // As StartUp does: a write past a file-size limit or into a pipe whose reader has gone then
  // fails as a write (EFBIG, EPIPE), which zrp reports, instead of ending the process unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return {argv, argv + argc};
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace unzrp
