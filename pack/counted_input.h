// A pack stream that tells how many bytes have been taken from it, for a display of progress.
//
// Copies go through it in slices, and the counter hears of each slice once it is written; the
// chunks that reach the output are the same as without it, so a run reads and writes exactly
// what it would uncounted.
#pragma once

#include <cstdint>

#include "pack/stream.h"

namespace unzrp {

class ReadCounter {
 public:
  // `bytes` more have been taken from the stream (and, in a copy, written).
  virtual void Count(std::int64_t bytes) = 0;

 protected:
  ~ReadCounter() = default;
};

// Copies from `input` in slices of a whole number of chunks, telling `counter` after each.
void CopyCounted(InputStream& input, OutputStream& output, std::int64_t size, ReadCounter& counter);

// Tells `counter` of every byte taken from `inner`.
class CountedInput final : public InputStream {
 public:
  CountedInput(InputStream& inner, ReadCounter& counter) : inner_(inner), counter_(counter) {}
  std::size_t ReadSome(std::byte* buffer, std::size_t capacity) override;
  void CopyTo(OutputStream& output, std::int64_t size) override;

 private:
  InputStream& inner_;
  ReadCounter& counter_;
};

}  // namespace unzrp
