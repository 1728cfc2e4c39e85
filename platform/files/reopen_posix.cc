#include "platform/files/reopen_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace unzrp {

Reopened ReopenExamined(const Descriptor& examined, int flags) {
  const std::string self = "/proc/self/fd/" + std::to_string(examined.Get());
  const int fd = ::open(self.c_str(), flags | O_CLOEXEC);
  if (fd >= 0) return {fd, 0, false};
  const int error = errno;
  // The descriptor is open, so its entry is missing only where /proc is.
  struct stat st {};
  const bool noProc = error == ENOENT && ::stat("/proc/self/fd", &st) != 0;
  return {-1, error, noProc};
}

}  // namespace unzrp
