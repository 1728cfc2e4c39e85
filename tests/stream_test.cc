/*
 * Checks the reads that every stream shares on short in-memory data handed out in pieces, so that
 * one read has to gather several. A read that runs out of data must throw StreamError, and by then
 * it has used up what was left.
 */
#include "pack/stream.h"

#include <gtest/gtest.h>

#include <array>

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
  EXPECT_EQ(stream.Position(), 3U);
}

TEST(ReadBytes, ZeroOrNegativeCountReadsNothing) {
  MemoryStream stream("");
  std::array<std::byte, 1> buffer{};
  EXPECT_NO_THROW(stream.ReadBytes(buffer.data(), 0));
  EXPECT_NO_THROW(stream.ReadBytes(buffer.data(), -5));
}

// The view a stream without a buffer of its own gives: any split of the data, failing as
// ReadBytes does.
TEST(ReadChunk, GathersAnySplitAndFailsWhenTheStreamEndsEarly) {
  for (const std::size_t split : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
    MemoryStream stream("abcdefgh", split);
    const std::span<const std::byte> first = stream.ReadChunk(5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), first.size()), "abcde");
    // An empty view takes nothing from the stream: 3 of the 8 bytes are still left, so the read of
    // 4 below fails one byte short.
    EXPECT_TRUE(stream.ReadChunk(0).empty());
    try {
      stream.ReadChunk(4);
      FAIL() << "no failure";
    } catch (const StreamError& failure) {
      EXPECT_STREQ(failure.what(), "Error reading from stream");
    }
    EXPECT_EQ(stream.Position(), 8U);
  }
}

TEST(ReadIntegers, AreLittleEndianShortUnsignedIntSigned) {
  // The length is given because the text holds zero bytes; without it the string would end after
  // 12 of its 16 bytes.
  MemoryStream stream(
      std::string("\x34\x12\xFF\xFF\x78\x56\x34\x12\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 16), 1);
  EXPECT_EQ(stream.ReadShort(), 0x1234);
  EXPECT_EQ(stream.ReadShort(), 65535);
  EXPECT_EQ(stream.ReadInt(), 0x12345678);
  EXPECT_EQ(stream.ReadInt(), -1);
  EXPECT_EQ(stream.ReadInt(), INT32_MIN);
  // The reads above took 2 + 2 + 4 + 4 + 4 = 16 bytes, so nothing is left.
  EXPECT_THROW(stream.ReadShort(), StreamError);
}

}  // namespace
}  // namespace unzrp
