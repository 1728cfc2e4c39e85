#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/descriptor_posix.h"
#include "platform/files/file_stream.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/system_reason_posix.h"

namespace unzrp {
namespace {

constexpr auto CHUNK = static_cast<std::uint64_t>(COPY_CHUNK_BYTES);

// Room for a write that runs up to a 64 KiB boundary of the output, and the rest of the chunk it
// ends in (a chunk is written only once all of it has been read).
constexpr std::size_t INPUT_BUFFER_BYTES = IO_BUFFER_BYTES + CHUNK;

struct alignas(4096) InputBuffer {
  std::array<std::byte, INPUT_BUFFER_BYTES> bytes;
};

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(Descriptor fd, FileId id)
      // Not make_unique, which would zero bytes that are always read into before they are used.
      : fd_(std::move(fd)), id_(id), buffer_(new InputBuffer) {}

  FileId Id() const override { return id_; }

  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override {
    if (!Gather(1)) return 0;
    const std::size_t n = std::min(capacity, end_ - next_);
    std::memcpy(buffer, buffer_->bytes.data() + next_, n);
    next_ += n;
    return n;
  }

  // Into an output that takes writes through (a file of ours), entry data goes straight from
  // this buffer to the system, with no copy in between; it reaches the file in the same whole
  // chunks as through the plain copy.
  void CopyTo(OutputStream& output, std::int64_t size) override {
    const std::size_t boundary = output.WriteBoundary();
    if (boundary == 0 || boundary > IO_BUFFER_BYTES) {
      InputStream::CopyTo(output, size);
      return;
    }
    const std::uint64_t total = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    for (std::uint64_t copied = 0; copied < total;) {
      const std::uint64_t toBoundary = boundary - output.Position() % boundary;
      const std::uint64_t end = std::min(total, copied + toBoundary);
      const std::uint64_t chunkEnd = std::min(total, (end + CHUNK - 1) / CHUNK * CHUNK);
      if (!Gather(static_cast<std::size_t>(chunkEnd - copied))) {
        const std::uint64_t whole = (copied + (end_ - next_)) / CHUNK * CHUNK - copied;
        try {
          output.WriteThrough(buffer_->bytes.data() + next_, static_cast<std::size_t>(whole));
        } catch (const StreamError&) {  // the read failed first: that is the failure to report
        }
        throw StreamError(StreamFailure::READ, readFailure_);
      }
      output.WriteThrough(buffer_->bytes.data() + next_, static_cast<std::size_t>(end - copied));
      next_ += static_cast<std::size_t>(end - copied);
      copied = end;
    }
  }

 private:
  // Makes at least `needed` (at most INPUT_BUFFER_BYTES) unread bytes stand together in the
  // buffer; false when the file ends or fails first.
  bool Gather(std::size_t needed) {
    if (end_ - next_ >= needed) return true;
    if (next_ == end_) next_ = end_ = 0;
    std::byte* const bytes = buffer_->bytes.data();
    if (next_ + needed > INPUT_BUFFER_BYTES) {
      std::memmove(bytes, bytes + next_, end_ - next_);
      end_ -= next_;
      next_ = 0;
    }
    while (end_ - next_ < needed) {
      const ssize_t got = ::read(fd_.Get(), bytes + end_, INPUT_BUFFER_BYTES - end_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) readFailure_ = SystemReason(errno);
      if (got <= 0) return false;
      end_ += static_cast<std::size_t>(got);
    }
    return true;
  }

  Descriptor fd_;
  FileId id_;
  std::unique_ptr<InputBuffer> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::string readFailure_;  // the system's words, once a read has failed
};

// The file `fd` is open on, known by its id, to be read.
OpenedInput InputOn(Descriptor fd) {
  if (!fd.Valid()) return {nullptr, SystemReason(errno)};
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return {nullptr, SystemReason(errno)};
  return {std::make_unique<PosixInputFile>(
              std::move(fd),
              FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}),
          {}};
}

}  // namespace

OpenedInput OpenForReading(const std::string& path) {
  return InputOn(Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

OpenedInput OpenStandardInput() {
  // A copy, so that closing the stream leaves descriptor 0 to the rest of the process.
  return InputOn(Descriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)));
}

}  // namespace unzrp
