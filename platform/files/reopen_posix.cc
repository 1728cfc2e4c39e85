/*
 * Reopens a descriptor by its number, looked up as a name beneath the /proc/self/fd folder held
 * open: descriptor 7 is opened as "7".
 */
#include "platform/files/reopen_posix.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace unzrp {

Reopener::Reopener() : fds_(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

Reopened Reopener::Reopen(const Descriptor& examined, int flags) const {
  // Callers go by noProc, not ENOENT, to open the name again themselves.
  if (!fds_.Valid()) return {-1, ENOENT, true};
  const std::string entry = std::to_string(examined.Get());
  const int fd = ::openat(fds_.Get(), entry.c_str(), flags | O_CLOEXEC);
  if (fd >= 0) return {fd, 0, false};
  return {-1, errno, false};
}

Reopened ReopenExamined(const Descriptor& examined, int flags) {
  return Reopener().Reopen(examined, flags);
}

}  // namespace unzrp
