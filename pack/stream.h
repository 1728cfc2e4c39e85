// The byte streams a pack is read from and entries are written to, and the exact reads and
// writes the format is built on.
//
// An input stream only has to deliver "some bytes, or none at the end"; ReadBytes turns that into
// "exactly n bytes, or a StreamError", however the bytes arrive. Integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace unzrp {

inline constexpr const char* READ_ERROR_MESSAGE = "Error reading from stream";
inline constexpr const char* WRITE_ERROR_MESSAGE = "Error writing to stream";

// Entry data moves in chunks of this size: each chunk is read whole before any of it is written.
inline constexpr std::int64_t COPY_CHUNK_BYTES = 4096;

// A read or write that cannot complete. It ends the program: only an entry point catches it.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;

  // Takes exactly n bytes or throws StreamError(WRITE_ERROR_MESSAGE); n <= 0 writes nothing.
  virtual void WriteBytes(const std::byte* buffer, std::int64_t n) = 0;

  // Flushes and closes. A failure to do either is a write failure: a full disk must not leave
  // a cut file behind a run that reports success.
  virtual void Close() = 0;
};

class InputStream {
 public:
  virtual ~InputStream() = default;

  // Reads up to `capacity` bytes (at least 1 is asked for) and returns how many arrived;
  // 0 means end of data or an error, and the stream is not asked again after that.
  virtual std::size_t ReadSome(std::byte* buffer, std::size_t capacity) = 0;

  // Fills buffer[0..n) or throws StreamError(READ_ERROR_MESSAGE). n <= 0 reads nothing.
  void ReadBytes(std::byte* buffer, std::int64_t n);
  std::uint16_t ReadShort();
  std::int32_t ReadInt();

  // Copies the next `size` bytes to `output` in chunks of COPY_CHUNK_BYTES (the last one may be
  // shorter). A chunk reaches `output` only once all of it has been read: when the stream ends
  // early, `output` has taken every whole chunk before the one that failed, and the read's
  // StreamError is thrown. A write failure throws as WriteBytes does. size <= 0 copies nothing.
  // The default reads each chunk into a buffer of its own; a stream may override this to write
  // from its own buffer instead, with the same outcome.
  virtual void CopyTo(OutputStream& output, std::int64_t size);
};

}  // namespace unzrp
