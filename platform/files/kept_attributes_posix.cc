#include "platform/files/kept_attributes_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace unzrp {
namespace {

// The errors that say an attribute cannot be kept here, rather than that something failed.
bool CannotBeKept(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES ||
         error == ENODATA || error == ERANGE || error == ENOSPC || error == E2BIG;
}

// Reads an attribute list or value of a size that may change between two calls.
template <typename Call>
bool ReadSized(std::vector<char>& bytes, const Call& call) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

int KeepExtendedAttributes(const Descriptor& from, int to) {
  std::vector<char> names;
  if (!ReadSized(names, [&from](char* list, std::size_t size) {
        return ::flistxattr(from.Get(), list, size);
      })) {
    return CannotBeKept(errno) ? 0 : errno;
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    // Capabilities let a program run with privileges: never given to bytes they were not for.
    if (std::string_view(name) == "security.capability") continue;
    if (!ReadSized(value, [&from, name](char* bytes, std::size_t size) {
          return ::fgetxattr(from.Get(), name, bytes, size);
        })) {
      if (CannotBeKept(errno)) continue;
      return errno;
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0 && !CannotBeKept(errno)) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

int KeepOwnerAndAttributes(const Descriptor& from, int to, const struct stat& earlier) {
  mode_t bits = earlier.st_mode & 0777U;
  if (::fchown(to, earlier.st_uid, earlier.st_gid) != 0) {
    struct stat now {};
    if (::fchown(to, static_cast<uid_t>(-1), earlier.st_gid) != 0 &&
        (::fstat(to, &now) != 0 || now.st_gid != earlier.st_gid)) {
      bits &= ~static_cast<mode_t>(0070U);
    }
  }
  if (::fchmod(to, bits) != 0 && errno != EPERM && errno != EOPNOTSUPP) return errno;
  // The access list last: it sets the group bits (its mask) as they were too.
  return from.Valid() ? KeepExtendedAttributes(from, to) : 0;
}

}  // namespace unzrp
