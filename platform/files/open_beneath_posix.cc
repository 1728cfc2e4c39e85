#include "platform/files/open_beneath_posix.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/files/descriptor_posix.h"

namespace unzrp {
namespace {

constexpr int MOST_LINKS_READ = 40;  // as the system itself follows at most

// The components that name something, or none (errno set) when one of them is "..", or when the
// last is empty or "." and the path can only name a folder.
bool SplitPath(std::string_view path, std::vector<std::string>& components) {
  components.clear();
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    if (component == "..") {
      errno = EXDEV;
      return false;
    }
    const bool names = !component.empty() && component != ".";
    if (names) components.emplace_back(component);
    if (slash == std::string_view::npos) {
      if (!names) errno = EISDIR;
      return names;
    }
    path.remove_prefix(slash + 1);
  }
}

std::string Join(const std::vector<std::string>& components, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += components[i];
  }
  return path;
}

}  // namespace

// Asked of the folder itself, not of an entry's path: an error that a path meets (EPERM from an
// append-only file, say) says nothing about the system's resolution.
Beneath::Beneath(int folder) : folder_(folder), resolution_(Resolution::WALK) {
  const Descriptor itself(OpenBySystem(".", O_PATH, 0));
  if (itself.Get() >= 0) resolution_ = Resolution::SYSTEM;
}

int Beneath::Open(std::string_view path, int flags, mode_t mode) const {
  std::vector<std::string> components;
  if (!SplitPath(path, components)) return -1;
  const std::string relative = Join(components, components.size());
  return resolution_ == Resolution::SYSTEM ? OpenBySystem(relative.c_str(), flags, mode)
                                           : OpenByWalk(relative.c_str(), flags, mode);
}

int Beneath::OpenBySystem(const char* path, int flags, mode_t mode) const {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    const auto fd = static_cast<int>(::syscall(SYS_openat2, folder_, path, &how, sizeof how));
    // EAGAIN: a rename raced the check that ".." stays beneath; asking again is safe.
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR) || attempt == 8) return fd;
  }
}

int Beneath::OpenByWalk(const char* path, int flags, mode_t mode) const {
  std::vector<std::string> components;
  SplitPath(path, components);
  Descriptor folder;
  int at = folder_;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const char* name = components[i].c_str();
    const int next = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int error = errno;
      struct stat st {};
      const bool link = ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      errno = link ? ELOOP : error;
      return -1;
    }
    folder.Reset(next);
    at = next;
  }
  return ::openat(at, components.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int Beneath::CreateLinkTarget(std::string_view path, int flags, mode_t mode) const {
  std::vector<std::string> components;
  if (!SplitPath(path, components)) return -1;
  if (resolution_ != Resolution::SYSTEM) {
    errno = ELOOP;
    return -1;
  }
  std::string at = Join(components, components.size());
  for (int read = 0; read < MOST_LINKS_READ; ++read) {
    const Descriptor link(OpenBySystem(at.c_str(), O_PATH | O_NOFOLLOW, 0));
    if (link.Get() < 0) return -1;
    std::array<char, PATH_MAX> target{};
    const ssize_t n = ::readlinkat(link.Get(), "", target.data(), target.size());
    if (n < 0) {
      if (errno == EINVAL) errno = EEXIST;  // no link any more: something took its name
      return -1;
    }
    if (static_cast<std::size_t>(n) == target.size()) {
      errno = ENAMETOOLONG;
      return -1;
    }
    if (target.front() == '/') {
      errno = EXDEV;  // as the system's resolution beneath a folder refuses an absolute link
      return -1;
    }
    // From the link's own folder, as the system follows it; ".." is the system's to judge.
    const std::size_t slash = at.rfind('/');
    at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) +
         std::string(target.data(), static_cast<std::size_t>(n));
    const int fd = OpenBySystem(at.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = ELOOP;
  return -1;
}

int Beneath::MakeParents(std::string_view path) const {
  std::vector<std::string> components;
  if (!SplitPath(path, components)) return -1;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    Descriptor parent(i == 0 ? -1 : Open(Join(components, i), O_PATH | O_DIRECTORY, 0));
    if (i > 0 && parent.Get() < 0) return -1;
    const int at = i == 0 ? folder_ : parent.Get();
    // mkdirat never follows a link in the last component: a link there is EEXIST, and the next
    // Open refuses it if it leads out.
    if (::mkdirat(at, components[i].c_str(), 0777) != 0 && errno != EEXIST) return -1;
  }
  return 0;
}

}  // namespace unzrp
