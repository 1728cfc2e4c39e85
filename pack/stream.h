// The byte stream a pack is read from, and the exact reads the format is built on.
//
// A stream only has to deliver "some bytes, or none at the end"; ReadBytes turns that into
// "exactly n bytes, or a StreamError", however the bytes arrive. Integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace unzrp {

inline constexpr const char* READ_ERROR_MESSAGE = "Error reading from stream";
inline constexpr const char* WRITE_ERROR_MESSAGE = "Error writing to stream";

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
};

}  // namespace unzrp
