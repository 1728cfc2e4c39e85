// The byte streams a pack is read from and entries are written to, and the exact reads and
// writes the format is built on.
//
// An input stream only has to deliver "some bytes, or none at the end"; ReadBytes turns that into
// "exactly n bytes, or a StreamError", however the bytes arrive. Integers are little-endian.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace unzrp {

inline constexpr const char* READ_ERROR_MESSAGE = "Error reading from stream";
inline constexpr const char* WRITE_ERROR_MESSAGE = "Error writing to stream";

// Entry data moves in chunks of this size: each chunk is read whole before any of it is written.
inline constexpr std::int64_t COPY_CHUNK_BYTES = 4096;

enum class StreamFailure { READ, WRITE };

// A read or write that cannot complete. It ends the program: only an entry point catches it.
// what() is the fixed message of its kind; the reason is the system's words for the call that
// failed, taken where it returned, and empty where no call failed (a stream that ends early).
class StreamError : public std::runtime_error {
 public:
  explicit StreamError(StreamFailure kind, std::string reason = {})
      : std::runtime_error(kind == StreamFailure::READ ? READ_ERROR_MESSAGE : WRITE_ERROR_MESSAGE),
        kind_(kind),
        reason_(std::move(reason)) {}
  StreamFailure Kind() const { return kind_; }
  const std::string& Reason() const { return reason_; }

 private:
  StreamFailure kind_;
  std::string reason_;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;

  // Takes exactly n bytes or throws a write StreamError; n <= 0 writes nothing.
  virtual void WriteBytes(const std::byte* buffer, std::int64_t n) = 0;

  // Flushes and closes. A failure to do either is a write failure: a full disk must not leave
  // a cut file behind a run that reports success.
  virtual void Close() = 0;

  // An output that takes writes best when they end on multiples of WriteBoundary() bytes of it
  // (0: any write will do) tells where its next byte lands, and takes bytes from an input's own
  // buffer through WriteThrough, which keeps nothing of them once it returns; the outcome is
  // that of WriteBytes.
  virtual std::size_t WriteBoundary() const { return 0; }
  virtual std::uint64_t Position() const { return 0; }
  virtual void WriteThrough(const std::byte* bytes, std::size_t n) {
    WriteBytes(bytes, static_cast<std::int64_t>(n));
  }
};

class InputStream {
 public:
  virtual ~InputStream() = default;

  // Reads up to `capacity` bytes (at least 1 is asked for) and returns how many arrived;
  // 0 means end of data or an error, and the stream is not asked again after that.
  virtual std::size_t ReadSome(std::byte* buffer, std::size_t capacity) = 0;

  // Fills buffer[0..n) or throws a read StreamError. n <= 0 reads nothing.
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

// Calls step(n) for each piece of the next `size` bytes, in order, every piece PIECE bytes but
// the last, which may be shorter; size <= 0 has none.
template <std::int64_t PIECE, typename Step>
void InPieces(std::int64_t size, Step&& step) {
  for (std::int64_t remaining = size; remaining > 0;) {
    const std::int64_t n = std::min(remaining, PIECE);
    step(n);
    remaining -= n;
  }
}

// Reads the next `size` bytes in chunks of COPY_CHUNK_BYTES and drops them, as a run passes over
// an entry it does not write; a read StreamError when the stream ends first.
void PassOverEntry(InputStream& input, std::int64_t size);

}  // namespace unzrp
