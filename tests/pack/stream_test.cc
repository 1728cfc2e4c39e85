/*
 * Checks what the stream classes build on top of plain reads: filling a buffer, copying to an
 * output and decoding integers. A MemoryStream supplies the data in pieces of varying size, so
 * results must not depend on how a source splits it. For copies, RecordingOutput keeps the size of
 * each write, which makes the chunking itself visible.
 */
#include "pack/stream.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/memory_stream.h"

namespace unzrp {
namespace {

using testing::MemoryStream;

TEST(ReadBytes, GathersAnySplitOfTheData) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
    MemoryStream stream("abcdefgh", chunk);
    std::array<std::byte, 8> buffer{};
    stream.ReadBytes(buffer.data(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 8), "abcdefgh");
  }
}

TEST(ReadBytes, FailsWhenTheStreamEndsEarly) {
  MemoryStream stream("abc", 1);
  try {
    std::array<std::byte, 4> buffer{};
    stream.ReadBytes(buffer.data(), 4);
    FAIL() << "no failure";
  } catch (const StreamError& failure) {
    EXPECT_STREQ(failure.what(), "Error reading from stream");
  }
  // The three bytes that were there stay consumed; a failed read does not go back.
  EXPECT_EQ(stream.Position(), 3U);
}

TEST(ReadBytes, ZeroOrNegativeCountReadsNothing) {
  MemoryStream stream("");
  std::array<std::byte, 1> buffer{};
  EXPECT_NO_THROW(stream.ReadBytes(buffer.data(), 0));
  // The stream is empty, so trying to read even one byte would fail. A negative count must not
  // turn into a huge unsigned one.
  EXPECT_NO_THROW(stream.ReadBytes(buffer.data(), -5));
}

// What an output was handed, write by write.
class RecordingOutput final : public OutputStream {
 public:
  void WriteBytes(const std::byte* buffer, std::int64_t n) override {
    // Empty writes leave no trace in sizes, so the expected lists hold only writes that carried
    // data.
    if (n <= 0) return;
    sizes.push_back(static_cast<std::size_t>(n));
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  void Close() override {}
  std::vector<std::size_t> sizes;
  std::string bytes;
};

// Each chunk reaches the output only once it has been read whole, whatever the split of the
// data: a stream that ends early leaves the output with the whole chunks before the cut.
TEST(CopyTo, WritesWholeChunksAndFailsWhenTheStreamEndsEarly) {
  const std::string data(10000, 'x');
  struct Case {
    std::int64_t size;
    std::size_t available;
    std::vector<std::size_t> writes;
    bool fails;
  };
  // Chunks are 4096 bytes: 10000 is 4096 + 4096 + 1808. With 8191 bytes available the second chunk
  // is one byte short, so only the first is written. The case of 4097 out of 5000 shows that a
  // copy stops at the size asked for, not at the stream's end.
  const Case cases[] = {
      {0, 0, {}, false},
      {-3, 0, {}, false},
      {4096, 4096, {4096}, false},
      {4097, 5000, {4096, 1}, false},
      {10000, 10000, {4096, 4096, 1808}, false},
      {10000, 8191, {4096}, true},
      {10000, 4095, {}, true},
  };
  for (const Case& c : cases) {
    for (const std::size_t split : {std::size_t{1}, std::size_t{1000}, SIZE_MAX}) {
      MemoryStream stream(data.substr(0, c.available), split);
      RecordingOutput output;
      bool failed = false;
      try {
        stream.CopyTo(output, c.size);
      } catch (const StreamError& failure) {
        EXPECT_STREQ(failure.what(), "Error reading from stream");
        failed = true;
      }
      EXPECT_EQ(failed, c.fails) << c.size << " of " << c.available;
      EXPECT_EQ(output.sizes, c.writes) << c.size << " of " << c.available << ", split " << split;
      EXPECT_EQ(output.bytes, data.substr(0, output.bytes.size()));
    }
  }
}

TEST(ReadIntegers, AreLittleEndianShortUnsignedIntSigned) {
  // The length is given because the literal contains zero bytes. FF FF reads as 65535, but FF FF
  // FF FF as -1. The five reads use up all 16 bytes, so the last ReadShort has nothing left.
  MemoryStream stream(
      std::string("\x34\x12\xFF\xFF\x78\x56\x34\x12\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 16), 1);
  EXPECT_EQ(stream.ReadShort(), 0x1234);
  EXPECT_EQ(stream.ReadShort(), 65535);
  EXPECT_EQ(stream.ReadInt(), 0x12345678);
  EXPECT_EQ(stream.ReadInt(), -1);
  EXPECT_EQ(stream.ReadInt(), INT32_MIN);
  EXPECT_THROW(stream.ReadShort(), StreamError);
}

}  // namespace
}  // namespace unzrp
