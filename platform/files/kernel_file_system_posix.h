// Whether an open file or folder is on one of the kernel's own file systems: procfs, sysfs and
// the like, whose "regular files" of one name are the kernel's settings and controls. Writing
// one changes the running system (/proc/sys/kernel/core_pattern runs a program as root), so
// extraction never writes one, whatever mount beneath the folder leads there.
#pragma once

namespace unzrp {

struct FileSystemAnswer {
  bool kernel = false;  // on a kernel file system
  int error = 0;        // when not 0, the system could not tell (errno): nothing is known
};

FileSystemAnswer OnKernelFileSystem(int fd);

}  // namespace unzrp
