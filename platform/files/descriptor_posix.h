// The one owner of an open file descriptor on a POSIX system: it closes what it holds, once,
// whatever way the scope is left. Closing keeps errno as it was, so that a caller that returns
// -1 with errno set past one of these still says why the call that failed did.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace unzrp {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }
  // Closes it now, for a caller that must know whether closing failed: 0, or -1 with errno set.
  int Close() { return ::close(Release()); }

 private:
  int fd_;
};

}  // namespace unzrp
