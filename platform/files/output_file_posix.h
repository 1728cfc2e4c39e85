// A file being written, on a POSIX system. Shared by the units that open such files and the pack
// that copies entry data into them.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pack/stream.h"
#include "platform/files/descriptor_posix.h"

namespace unzrp {

inline constexpr std::size_t IO_BUFFER_BYTES = std::size_t{1} << 16;

class PosixOutputFile final : public OutputStream {
 public:
  // How much the buffer holds (IO_BUFFER_BYTES unless told), which is also how much MoveFrom
  // writes at a time.
  struct BufferSize {
    std::size_t bytes;
  };

  explicit PosixOutputFile(Descriptor fd);
  PosixOutputFile(Descriptor fd, BufferSize size);
  ~PosixOutputFile() override;
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // Buffered: the bytes reach the system when the buffer is full, on Close, or before bytes
  // handed to WriteThrough.
  void WriteBytes(const std::byte* buffer, std::int64_t n) override;
  void Close() override;

  // Writes end on 64 KiB boundaries of the file, where the system caches it best.
  std::size_t WriteBoundary() const override { return IO_BUFFER_BYTES; }

  // Hands bytes straight to the system, after anything still buffered, without copying them.
  void WriteThrough(const std::byte* bytes, std::size_t n) override;

  // Hands what is buffered or piped to the system.
  void Flush();

  // Moves up to `most` bytes of the file `input`, from where it stands, to the end of this file,
  // after what is buffered and before whatever comes next. They go through a pipe (splice), so
  // that the system copies them once and this process not at all, and leave it in writes of the
  // buffer's size that start at multiples of it in the file, where the system writes fastest
  // (WriteThrough aside). Where the system cannot splice these files they are read into the
  // buffer instead, with the same outcome. Answers as read() does: how many bytes came, 0 at the
  // end of `input`, -1 with errno set.
  ssize_t MoveFrom(int input, std::size_t most);

  // Where the next byte lands in the file.
  std::uint64_t Position() const override { return written_ + used_ + piped_; }

 private:
  void MakeBuffer();
  void FlushBuffer();
  void Put(const std::byte*& begin, const std::byte* end);
  ssize_t ReadFrom(int input, std::size_t most);
  bool OpenPipe();
  void EmptyPipe();

  Descriptor fd_;
  std::size_t capacity_;
  // Made when first needed (most files never need one), and not zeroed: its size is known only
  // at run time, and its bytes are always written before they are read.
  std::unique_ptr<std::byte[]> buffer_;  // NOLINT(modernize-avoid-c-arrays)
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // what the system has taken
  // The bytes on their way from MoveFrom's files; the pipe and the buffer never both hold some.
  std::array<Descriptor, 2> pipe_;
  std::size_t piped_ = 0;
  bool splices_ = true;  // until the system says it cannot
};

}  // namespace unzrp
