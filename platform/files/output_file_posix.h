// A file being written, on a POSIX system. Shared by the units that open such files and the pack
// that copies entry data into them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pack/stream.h"

namespace unzrp {

inline constexpr std::size_t IO_BUFFER_BYTES = std::size_t{1} << 16;

class PosixOutputFile final : public OutputStream {
 public:
  // Takes the descriptor over; buffers up to `bufferBytes`.
  explicit PosixOutputFile(int fd, std::size_t bufferBytes = IO_BUFFER_BYTES);
  ~PosixOutputFile() override;
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // Buffered: the bytes reach the system when the buffer is full, on Close, or before bytes
  // handed to WriteThrough.
  void WriteBytes(const std::byte* buffer, std::int64_t n) override;
  void Close() override;

  // Hands bytes straight to the system, after anything still buffered, without copying them.
  void WriteThrough(const std::byte* bytes, std::size_t n);

  // Reads up to `most` bytes of the file `input` straight into the buffer, handing the buffer to
  // the system first when it is full: so, as long as nothing goes through WriteThrough, every
  // write is one whole buffer that starts at a multiple of its size in the file. Answers as
  // read() does: how many bytes came, 0 at the end of `input`, -1 with errno set.
  ssize_t ReadFrom(int input, std::size_t most);

  // Where the next byte lands in the file.
  std::uint64_t Position() const { return written_ + used_; }

 private:
  void MakeBuffer();
  void FlushBuffer();
  void Put(const std::byte*& begin, const std::byte* end);

  int fd_;
  std::size_t capacity_;
  std::unique_ptr<std::byte[]> buffer_;  // made when first needed: most files never need one
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // what the system has taken
};

}  // namespace unzrp
