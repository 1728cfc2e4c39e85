// A file being written, on a POSIX system. Shared by the units that open such files and the pack
// that copies entry data into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pack/stream.h"

namespace unzrp {

inline constexpr std::size_t IO_BUFFER_BYTES = std::size_t{1} << 16;

class PosixOutputFile final : public OutputStream {
 public:
  explicit PosixOutputFile(int fd);  // takes the descriptor over
  ~PosixOutputFile() override;
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // Buffered: the bytes reach the system when the buffer is full, on Close, or before bytes
  // handed to WriteThrough.
  void WriteBytes(const std::byte* buffer, std::int64_t n) override;
  void Close() override;

  // Hands bytes straight to the system, after anything still buffered, without copying them.
  void WriteThrough(const std::byte* bytes, std::size_t n);

  // Where the next byte lands in the file.
  std::uint64_t Position() const { return written_ + used_; }

 private:
  void FlushBuffer();
  void Put(const std::byte*& begin, const std::byte* end);

  struct Buffer;
  int fd_;
  std::unique_ptr<Buffer> buffer_;  // made on the first WriteBytes: most files never need one
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // what the system has taken
};

}  // namespace unzrp
