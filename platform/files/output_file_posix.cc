#include "platform/files/output_file_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/system_reason_posix.h"

namespace unzrp {
namespace {

// Room for a write's worth of bytes even when each of many small files takes a page of the pipe
// of its own.
constexpr std::size_t PIPE_WRITES = 4;

}  // namespace

PosixOutputFile::PosixOutputFile(Descriptor fd)
    : PosixOutputFile(std::move(fd), BufferSize{IO_BUFFER_BYTES}) {}

PosixOutputFile::PosixOutputFile(Descriptor fd, BufferSize size)
    : fd_(std::move(fd)), capacity_(size.bytes) {}

PosixOutputFile::~PosixOutputFile() {
  if (fd_.Valid()) {
    // Not closed: a failure is unwinding past this file. What was handed to it still goes to
    // the system, so the file keeps every whole chunk before the failure; the failure being
    // reported is the first one, so a second is not.
    try {
      EmptyPipe();
      FlushBuffer();
    } catch (const StreamError&) {
    }
  }
}

void PosixOutputFile::WriteBytes(const std::byte* buffer, std::int64_t n) {
  if (n <= 0) return;
  EmptyPipe();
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
  Flush();
  Put(bytes, bytes + n);
}

void PosixOutputFile::Flush() {
  EmptyPipe();
  FlushBuffer();
}

ssize_t PosixOutputFile::MoveFrom(int input, std::size_t most) {
  if (splices_ && !pipe_[0].Valid()) splices_ = OpenPipe();
  if (!splices_) return ReadFrom(input, most);
  FlushBuffer();
  for (;;) {
    // What takes the file to the next multiple of the buffer's size, less what is on its way.
    const std::size_t room = capacity_ - written_ % capacity_ - piped_;
    const ssize_t got =
        ::splice(input, nullptr, pipe_[1].Get(), nullptr, std::min(most, room), SPLICE_F_NONBLOCK);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN && piped_ > 0) {
      EmptyPipe();  // full of small pieces: emptied before its time
      continue;
    }
    if (got < 0 && (errno == EINVAL || errno == ENOSYS)) {
      EmptyPipe();
      splices_ = false;
      return ReadFrom(input, most);
    }
    if (got > 0) {
      piped_ += static_cast<std::size_t>(got);
      if (written_ % capacity_ + piped_ == capacity_) EmptyPipe();
    }
    return got;
  }
}

void PosixOutputFile::Close() {
  Flush();
  if (fd_.Close() != 0 && errno != EINTR) throw WriteFailure(errno);
}

void PosixOutputFile::MakeBuffer() {
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<std::byte[]>(capacity_);  // NOLINT(*-c-arrays)
  }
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
    const ssize_t put = ::write(fd_.Get(), begin, static_cast<std::size_t>(end - begin));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw WriteFailure(errno);
    if (put == 0) throw WriteFailure(ENOSPC);  // takes nothing: no room
    begin += put;
    written_ += static_cast<std::uint64_t>(put);
  }
}

// Reads into the buffer; the pipe is empty.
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

// A pipe that holds a few writes' worth; false when the system gives none that large.
bool PosixOutputFile::OpenPipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return false;
  pipe_[0].Reset(ends[0]);
  pipe_[1].Reset(ends[1]);
  return ::fcntl(pipe_[1].Get(), F_SETPIPE_SZ, static_cast<int>(PIPE_WRITES * capacity_)) >= 0;
}

void PosixOutputFile::EmptyPipe() {
  while (piped_ > 0) {
    const ssize_t put = ::splice(pipe_[0].Get(), nullptr, fd_.Get(), nullptr, piped_, 0);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EINVAL && splices_) {
      // This file takes no bytes from a pipe: they come out through the buffer, as all after them.
      splices_ = false;
      MakeBuffer();
      while (piped_ > 0) {
        const ssize_t got = ::read(pipe_[0].Get(), buffer_.get(), std::min(piped_, capacity_));
        if (got < 0) throw WriteFailure(errno);
        if (got == 0) throw WriteFailure(EIO);  // the pipe lost bytes it held
        piped_ -= static_cast<std::size_t>(got);
        used_ = static_cast<std::size_t>(got);
        FlushBuffer();
      }
      return;
    }
    if (put < 0) throw WriteFailure(errno);
    if (put == 0) throw WriteFailure(ENOSPC);
    piped_ -= static_cast<std::size_t>(put);
    written_ += static_cast<std::uint64_t>(put);
  }
}

}  // namespace unzrp
