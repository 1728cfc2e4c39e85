#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/file_stream.h"

namespace unzrp {
namespace {

// Both sides move data through a buffer, so that the run's 4096-byte chunks do not each cost a
// system call. 64 KiB stays in the cache; larger buffers measured slower (bench/run). The buffers
// are page-aligned, though where they start in memory measured no difference; where a write
// starts in the file does (below).
constexpr std::size_t IO_BUFFER_BYTES = 1 << 16;
constexpr auto MAX_CHUNK = static_cast<std::size_t>(MAX_CHUNK_BYTES);
static_assert(MAX_CHUNK <= IO_BUFFER_BYTES / 2);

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

// Entry data is lent, not copied: ReadChunk hands out a view into the pack's read buffer, and the
// output file given that view keeps it, grows it with the chunks that follow it there, and
// writes it straight from the pack's buffer. Before the pack refills its buffer it has that
// output write the bytes out; if the write fails, the pack throws without touching its buffer,
// so the view stays valid for the output's last flush.
//
// Writes land on 64 KiB boundaries of the output file: a write that starts between them makes
// the system build the file's cache from single pages, which measured a fifth slower. So before
// a refill the output keeps the bytes past its last boundary, the pack moves them to the front
// of its buffer, and it reads only up to where the next boundary falls.
class PosixInputFile;
class PosixOutputFile;

struct LastChunk {
  const PosixInputFile* lender = nullptr;
  std::span<const std::byte> bytes;
};
LastChunk lastChunk;                  // what the last ReadChunk handed out, while it is valid
PosixOutputFile* borrower = nullptr;  // the output file keeping a view into a pack's buffer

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
    if (borrower == this) borrower = nullptr;
    spareOutputBuffer = std::move(buffer_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  void WriteBytes(const std::byte* buffer, std::int64_t n) override {
    if (n <= 0) return;
    if (lastChunk.lender != nullptr && buffer == lastChunk.bytes.data() &&
        static_cast<std::size_t>(n) <= lastChunk.bytes.size()) {
      Borrow(*lastChunk.lender, buffer, static_cast<std::size_t>(n));
      return;
    }
    if (viewBegin_ != viewEnd_) Flush();  // the bytes reach the file in the order given
    while (n > 0) {
      if (used_ == IO_BUFFER_BYTES) FlushBuffer();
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

  bool BorrowsFrom(const PosixInputFile& input) const {
    return lender_ == &input && viewBegin_ != viewEnd_;
  }

  // The lender is about to refill, reading next at `readPosition`. Writes the view up to the
  // file's last 64 KiB boundary and returns how many bytes past it are kept, for the lender to
  // move; they are kept only if they end where the lender reads on and leave room for a chunk.
  std::size_t WriteBeforeRefill(const std::byte* readPosition) {
    FlushBuffer();
    const auto size = static_cast<std::size_t>(viewEnd_ - viewBegin_);
    std::size_t keep =
        std::min(size, static_cast<std::size_t>((written_ + size) % IO_BUFFER_BYTES));
    if (viewEnd_ != readPosition || keep + MAX_CHUNK > IO_BUFFER_BYTES) keep = 0;
    Put(viewBegin_, viewEnd_ - keep);
    return keep;
  }

  // The lender has moved the kept bytes to `begin`.
  void ViewMovedTo(const std::byte* begin) {
    viewEnd_ = begin + (viewEnd_ - viewBegin_);
    viewBegin_ = begin;
  }

  // The lender is going away; a failure here has no one left to report to.
  void ForgetLender() {
    try {
      Flush();
    } catch (const StreamError&) {
    }
    lender_ = nullptr;
    viewBegin_ = viewEnd_ = nullptr;
  }

 private:
  void Borrow(const PosixInputFile& lender, const std::byte* bytes, std::size_t n) {
    if (borrower != nullptr && borrower != this) borrower->Flush();
    borrower = this;
    if (lender_ != &lender || bytes != viewEnd_) {
      Flush();
      lender_ = &lender;
      viewBegin_ = bytes;
    }
    viewEnd_ = bytes + n;
  }

  void Flush() {
    FlushBuffer();
    Put(viewBegin_, viewEnd_);
  }

  void FlushBuffer() {
    std::byte* const bytes = buffer_->bytes.data();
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
  void Put(const std::byte*& begin, const std::byte* end) {
    while (begin != end) {
      const ssize_t put = ::write(fd_, begin, static_cast<std::size_t>(end - begin));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw StreamError(WRITE_ERROR_MESSAGE);
      begin += put;
      written_ += static_cast<std::uint64_t>(put);
    }
  }

  int fd_;
  std::unique_ptr<IoBuffer> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // what the system has taken: where the next write lands
  const PosixInputFile* lender_ = nullptr;
  const std::byte* viewBegin_ = nullptr;
  const std::byte* viewEnd_ = nullptr;
};

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, FileId id) : fd_(fd), id_(id), buffer_(new IoBuffer) {}
  ~PosixInputFile() override {
    if (borrower != nullptr && borrower->BorrowsFrom(*this)) borrower->ForgetLender();
    if (lastChunk.lender == this) lastChunk = {};
    ::close(fd_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  FileId Id() const override { return id_; }

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    if (next_ == end_ && !Fill(1)) return 0;
    const std::size_t n = std::min(capacity, end_ - next_);
    std::memcpy(buffer, buffer_->bytes.data() + next_, n);
    next_ += n;
    return n;
  }

  std::span<const std::byte> ReadChunk(std::int64_t n) override {
    if (n <= 0) return {};
    const auto count = static_cast<std::size_t>(n);
    if (end_ - next_ < count && !Fill(count)) throw StreamError(READ_ERROR_MESSAGE);
    const std::span<const std::byte> chunk(buffer_->bytes.data() + next_, count);
    next_ += count;
    lastChunk = {this, chunk};
    return chunk;
  }

 private:
  // Makes at least `needed` (<= MAX_CHUNK_BYTES) unread bytes stand together in the buffer;
  // false when the file ends or fails first.
  bool Fill(std::size_t needed) {
    std::byte* const bytes = buffer_->bytes.data();
    PosixOutputFile* const keeper =
        borrower != nullptr && borrower->BorrowsFrom(*this) ? borrower : nullptr;
    const std::size_t kept = keeper != nullptr ? keeper->WriteBeforeRefill(bytes + next_) : 0;
    if (lastChunk.lender == this) lastChunk = {};
    const std::size_t from = next_ - kept;
    std::memmove(bytes, bytes + from, end_ - from);
    if (kept > 0) keeper->ViewMovedTo(bytes);
    next_ -= from;
    end_ -= from;
    while (end_ - next_ < needed) {
      const ssize_t got = ::read(fd_, bytes + end_, IO_BUFFER_BYTES - end_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      end_ += static_cast<std::size_t>(got);
    }
    return true;
  }

  int fd_;
  FileId id_;
  std::unique_ptr<IoBuffer> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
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
