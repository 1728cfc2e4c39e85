#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/file_stream.h"

namespace unzrp {
namespace {

// Both sides move data through a buffer of their own, so that the run's 4096-byte chunks do not
// each cost a system call. 64 KiB stays in the cache beside the chunk; larger buffers measured
// slower (bench/run), and the buffers are page-aligned because the kernel copies into and out
// of them faster so.
constexpr std::size_t IO_BUFFER_BYTES = 1 << 16;

struct alignas(4096) IoBuffer {
  std::array<std::byte, IO_BUFFER_BYTES> bytes;
};

// Output files come one after another, so each takes over the buffer the last one left: memory
// stays flat however many files a pack holds, and no file pays for fresh pages.
std::unique_ptr<IoBuffer> spareOutputBuffer;

std::unique_ptr<IoBuffer> TakeOutputBuffer() {
  if (spareOutputBuffer) return std::move(spareOutputBuffer);
  // Not make_unique, which would zero 64 KiB that are always written before they are read.
  return std::unique_ptr<IoBuffer>(new IoBuffer);  // NOLINT(modernize-make-unique)
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, FileId id) : fd_(fd), id_(id), buffer_(new IoBuffer) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  FileId Id() const override { return id_; }

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    if (next_ == end_ && !Refill()) return 0;
    const std::size_t n = std::min(capacity, end_ - next_);
    std::memcpy(buffer, buffer_->bytes.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  bool Refill() {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_->bytes.data(), IO_BUFFER_BYTES);
      if (got > 0) {
        next_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
  }

  int fd_;
  FileId id_;
  std::unique_ptr<IoBuffer> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd), buffer_(TakeOutputBuffer()) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) {
      try {
        Flush();
      } catch (const StreamError&) {  // the failure that unwinds past us has been raised already
      }
      ::close(fd_);
    }
    spareOutputBuffer = std::move(buffer_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  void WriteBytes(const std::byte* buffer, std::int64_t n) override {
    while (n > 0) {
      if (used_ == IO_BUFFER_BYTES) Flush();
      const std::size_t take = std::min(IO_BUFFER_BYTES - used_, static_cast<std::size_t>(n));
      std::memcpy(buffer_->bytes.data() + used_, buffer, take);
      used_ += take;
      buffer += take;
      n -= static_cast<std::int64_t>(take);
    }
  }

  void Close() override {
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw StreamError(WRITE_ERROR_MESSAGE);
  }

 private:
  void Flush() {
    std::byte* const bytes = buffer_->bytes.data();
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t put = ::write(fd_, bytes + done, used_ - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // Keep what was not taken out of the buffer, so a later flush does not repeat bytes.
        std::memmove(bytes, bytes + done, used_ - done);
        used_ -= done;
        throw StreamError(WRITE_ERROR_MESSAGE);
      }
      done += static_cast<std::size_t>(put);
    }
    used_ = 0;
  }

  int fd_;
  std::unique_ptr<IoBuffer> buffer_;
  std::size_t used_ = 0;
};

FileId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::unique_ptr<InputFile> OpenForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, IdOf(st));
}

std::unique_ptr<OutputFile> OpenForWriting(const std::string& path, std::optional<FileId> keep) {
  // Not O_TRUNC: the file is cut only once it is known not to be `keep`. O_NONBLOCK makes a
  // FIFO without a reader a file that cannot be opened instead of a hang.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool usable = ::fstat(fd, &st) == 0 && !(keep && IdOf(st) == *keep) &&
                      (!S_ISREG(st.st_mode) || st.st_size == 0 || ::ftruncate(fd, 0) == 0) &&
                      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  if (!usable) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixOutputFile>(fd);
}

}  // namespace unzrp
