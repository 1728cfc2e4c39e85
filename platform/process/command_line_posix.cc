/*
 * Passes arguments and text through as unconverted bytes, with failed writes reported as text.
 */
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/process/command_line.h"
#include "platform/process/startup.h"

namespace unzrp {

std::vector<std::string> StartCommandLine(int argc, char** argv) {
  IgnoreWriteSignals();
  return {argv, argv + argc};
}

std::string WriteText(std::FILE* stream, std::string_view text) {
  // The flush brings out a buffered write's failure here, while errno still tells its reason.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0) {
    return std::generic_category().message(errno);
  }
  return {};
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace unzrp
