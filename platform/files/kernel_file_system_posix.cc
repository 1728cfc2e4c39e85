#include "platform/files/kernel_file_system_posix.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace unzrp {
namespace {

// The file systems whose files are the kernel's own, by the number statfs gives each; those
// <linux/magic.h> does not name stand as the kernel defines them.
constexpr std::array<unsigned long, 18> KERNEL_FILE_SYSTEMS = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,   DEBUGFS_MAGIC,
    TRACEFS_MAGIC,    SECURITYFS_MAGIC, EFIVARFS_MAGIC,     BPF_FS_MAGIC,          PSTOREFS_MAGIC,
    BINFMTFS_MAGIC,   SELINUX_MAGIC,    SMACK_MAGIC,        USBDEVICE_SUPER_MAGIC,
    0x62656570UL,  // configfs
    0x65735543UL,  // fusectl
    0x6e667364UL,  // nfsd
    0x67596969UL,  // rpc_pipefs
};

}  // namespace

FileSystemAnswer OnKernelFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return {false, errno};
  const auto type = static_cast<unsigned long>(fs.f_type);
  return {std::find(KERNEL_FILE_SYSTEMS.begin(), KERNEL_FILE_SYSTEMS.end(), type) !=
              KERNEL_FILE_SYSTEMS.end(),
          0};
}

}  // namespace unzrp
