#include <csignal>
#include <filesystem>

#include "platform/process/startup.h"

namespace unzrp {
namespace fs = std::filesystem;

void IgnoreWriteSignals() {
  // A write past a file-size limit (ulimit -f) raises SIGXFSZ, and one into a pipe or FIFO
  // whose reader has gone raises SIGPIPE; both would end the process without a word. Ignored,
  // the write fails with EFBIG or EPIPE instead and the run reports it as a write failure.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

std::string StartUp() {
  IgnoreWriteSignals();

  std::error_code error;
  const fs::path started = fs::current_path(error);
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) fs::current_path(program.parent_path(), error);
  return started.string();
}

}  // namespace unzrp
