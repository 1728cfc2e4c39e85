#include "pack/counted_input.h"

namespace unzrp {
namespace {

// Large enough that the count costs nothing beside the copy, small enough to be told of a
// slice many times a second.
constexpr std::int64_t SLICE_BYTES = COPY_CHUNK_BYTES * 1024;  // 4 MiB

}  // namespace

void CopyCounted(InputStream& input, OutputStream& output, std::int64_t size,
                 ReadCounter& counter) {
  InPieces<SLICE_BYTES>(size, [&](std::int64_t n) {
    input.CopyTo(output, n);
    counter.Count(n);
  });
}

std::size_t CountedInput::ReadSome(std::byte* buffer, std::size_t capacity) {
  const std::size_t got = inner_.ReadSome(buffer, capacity);
  counter_.Count(static_cast<std::int64_t>(got));
  return got;
}

void CountedInput::CopyTo(OutputStream& output, std::int64_t size) {
  CopyCounted(inner_, output, size, counter_);
}

}  // namespace unzrp
