#include <fcntl.h>
#include <unistd.h>

#include "platform/files/output_file_posix.h"
#include "platform/files/standard_output.h"

namespace unzrp {

std::unique_ptr<OutputStream> OpenStandardOutput() {
  // A copy, so that closing the stream, which tells whether its last bytes were taken, leaves
  // descriptor 1 to the rest of the process.
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

}  // namespace unzrp
