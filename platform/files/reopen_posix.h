// Opening again the very file an O_PATH descriptor was examined through, rather than the name
// that led to it: through the descriptor's entry in /proc (/proc/self/fd/N), which leads to that
// file whatever has taken its name since, so that a FIFO or a device put there meanwhile is never
// opened. Where /proc is not mounted (a chroot, a container without it) there is no such entry:
// the caller is told, and opens the name again itself, without waiting and without becoming the
// controlling terminal, keeping only what is the file it examined.
#pragma once

#include "platform/files/descriptor_posix.h"

namespace unzrp {

struct Reopened {
  int fd = -1;          // the file, or -1
  int error = 0;        // when fd is -1: the errno of the open
  bool noProc = false;  // when fd is -1: /proc is not mounted, and the name must be opened
};

// The process's folder of descriptors, opened once for every reopening that follows: a path
// through /proc costs more than the open itself.
class Reopener {
 public:
  Reopener();

  // `flags` as for open(2), O_CLOEXEC added; O_CREAT, O_EXCL and O_TRUNC make no sense here.
  Reopened Reopen(const Descriptor& examined, int flags) const;

 private:
  Descriptor fds_;  // /proc/self/fd; invalid where /proc is not mounted
};

// One reopening, for a caller that makes no other.
Reopened ReopenExamined(const Descriptor& examined, int flags);

}  // namespace unzrp
