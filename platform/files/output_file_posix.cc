#include "platform/files/output_file_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace unzrp {

PosixOutputFile::PosixOutputFile(int fd, std::size_t bufferBytes)
    : fd_(fd), capacity_(bufferBytes) {}

PosixOutputFile::~PosixOutputFile() {
  if (fd_ < 0) return;
  // Not closed: a failure is unwinding past this file. What was handed to it still goes to the
  // system, so the file keeps every whole chunk before the failure; the failure being reported
  // is the first one, so a second is not.
  try {
    FlushBuffer();
  } catch (const StreamError&) {
  }
  ::close(fd_);
}

void PosixOutputFile::WriteBytes(const std::byte* buffer, std::int64_t n) {
  if (n <= 0) return;
  MakeBuffer();
  while (n > 0) {
    if (used_ == capacity_) FlushBuffer();
    const std::size_t take = std::min(capacity_ - used_, static_cast<std::size_t>(n));
    std::memcpy(buffer_.get() + used_, buffer, take);
    used_ += take;
    buffer += take;
    n -= static_cast<std::int64_t>(take);
  }
}

void PosixOutputFile::WriteThrough(const std::byte* bytes, std::size_t n) {
  FlushBuffer();
  Put(bytes, bytes + n);
}

ssize_t PosixOutputFile::ReadFrom(int input, std::size_t most) {
  MakeBuffer();
  if (used_ == capacity_) FlushBuffer();
  for (;;) {
    const ssize_t got = ::read(input, buffer_.get() + used_, std::min(most, capacity_ - used_));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) used_ += static_cast<std::size_t>(got);
    return got;
  }
}

void PosixOutputFile::Close() {
  FlushBuffer();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw StreamError(WRITE_ERROR_MESSAGE);
}

// Not zeroed: its bytes are always written before they are read.
void PosixOutputFile::MakeBuffer() {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::byte[]>(capacity_);
}

void PosixOutputFile::FlushBuffer() {
  if (used_ == 0) return;
  std::byte* const bytes = buffer_.get();
  const std::byte* next = bytes;
  try {
    Put(next, bytes + used_);
  } catch (const StreamError&) {
    // Keep what the system did not take, so a later flush does not repeat bytes.
    used_ -= static_cast<std::size_t>(next - bytes);
    std::memmove(bytes, next, used_);
    throw;
  }
  used_ = 0;
}

// Hands [begin, end) to the system, moving `begin` past what it takes.
void PosixOutputFile::Put(const std::byte*& begin, const std::byte* end) {
  while (begin != end) {
    const ssize_t put = ::write(fd_, begin, static_cast<std::size_t>(end - begin));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw StreamError(WRITE_ERROR_MESSAGE);
    begin += put;
    written_ += static_cast<std::uint64_t>(put);
  }
}

}  // namespace unzrp
