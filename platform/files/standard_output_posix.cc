#include <fcntl.h>
#include <unistd.h>

#include "platform/files/output_file_posix.h"
#include "platform/files/standard_output.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {

OpenedOutput OpenStandardOutput() {
  // A copy, so that closing the stream, which tells whether its last bytes were taken, leaves
  // descriptor 1 to the rest of the process.
  Descriptor fd(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!fd.Valid()) return {nullptr, SystemReason(errno)};
  return {std::make_unique<PosixOutputFile>(std::move(fd)), {}};
}

}  // namespace unzrp
