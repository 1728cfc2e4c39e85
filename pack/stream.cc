/*
 * Builds exact reads on top of ReadSome, which may deliver less than was asked for. The integer
 * readers, CopyTo and PassOverEntry all go through ReadBytes, so a stream that ends early surfaces
 * as the same StreamError everywhere.
 */
#include "pack/stream.h"

#include <algorithm>
#include <array>

namespace unzrp {

void InputStream::ReadBytes(std::byte* buffer, std::int64_t n) {
  while (n > 0) {
    // A short read is normal: if 100 bytes are wanted and 60 arrive, the loop asks for the other
    // 40. Only zero bytes means failure.
    const std::size_t got = ReadSome(buffer, static_cast<std::size_t>(n));
    if (got == 0) throw StreamError(StreamFailure::READ);
    buffer += got;
    n -= static_cast<std::int64_t>(got);
  }
}

void InputStream::CopyTo(OutputStream& output, std::int64_t size) {
  std::array<std::byte, COPY_CHUNK_BYTES> chunk;  // always filled before it is written
  // A size of 10000 goes through as pieces of 4096, 4096 and 1808 bytes.
  InPieces<COPY_CHUNK_BYTES>(size, [&](std::int64_t n) {
    ReadBytes(chunk.data(), n);
    output.WriteBytes(chunk.data(), n);
  });
}

void PassOverEntry(InputStream& input, std::int64_t size) {
  std::array<std::byte, COPY_CHUNK_BYTES> chunk;  // always filled before it is dropped
  InPieces<COPY_CHUNK_BYTES>(size, [&](std::int64_t n) { input.ReadBytes(chunk.data(), n); });
}

std::uint16_t InputStream::ReadShort() {
  std::array<std::byte, 2> b{};
  ReadBytes(b.data(), b.size());
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[0]) |
                                    (std::to_integer<unsigned>(b[1]) << 8U));
}

std::int32_t InputStream::ReadInt() {
  std::array<std::byte, 4> b{};
  ReadBytes(b.data(), b.size());
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < b.size(); ++i)
    value |= std::to_integer<std::uint32_t>(b[i]) << (8 * i);
  // Modular conversion (C++20): 0xFFFFFFFF reads as -1.
  return static_cast<std::int32_t>(value);
}

}  // namespace unzrp
