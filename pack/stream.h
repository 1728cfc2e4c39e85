// The byte stream a pack is read from, and the exact reads the format is built on.
//
// A stream only has to deliver "some bytes, or none at the end"; ReadBytes turns that into
// "exactly n bytes, or a StreamError", however the bytes arrive. Integers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace unzrp {

inline constexpr const char* READ_ERROR_MESSAGE = "Error reading from stream";
inline constexpr const char* WRITE_ERROR_MESSAGE = "Error writing to stream";

// The most ReadChunk hands out at once: one chunk of entry data.
inline constexpr std::int64_t MAX_CHUNK_BYTES = 4096;

// A read or write that cannot complete. It ends the program: only the entry point catches it.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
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

  // The next n bytes (n <= MAX_CHUNK_BYTES), exactly, or StreamError(READ_ERROR_MESSAGE) as
  // ReadBytes fails; n <= 0 gives an empty view; a chunk whose bytes did not all arrive is not
  // handed out. The view stays valid until the next read. A stream may override this to lend its
  // own buffer instead of copying.
  virtual std::span<const std::byte> ReadChunk(std::int64_t n);

 private:
  std::array<std::byte, MAX_CHUNK_BYTES> chunk_{};
};

}  // namespace unzrp
