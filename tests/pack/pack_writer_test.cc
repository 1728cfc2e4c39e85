/*
 * Checks the writing side of the header, from one name to the finished bytes. AppendEntry grows a
 * PackHeader in memory and HeaderBytes turns it into the stored form, which is compared both with
 * bytes spelled out by hand and with what ReadPackHeader makes of it. A name that cannot be stored
 * is refused only by HeaderBytes, not when its entry is appended.
 */
#include "pack/pack_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/memory_stream.h"

namespace unzrp {
namespace {

using testing::MemoryStream;

// The size is passed along because the header is full of zero bytes, at which a plain C string
// would end.
std::string AsText(const std::array<std::byte, HEADER_BYTES>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(EncodeName, GivesOneIso88591BytePerCharacter) {
  const struct {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"SND\\RAIN.RAW", "SND\\RAIN.RAW"},
      {"", ""},
      {"CAF\xC3\x89\xC3\xBF\xC2\x80", "CAF\xC9\xFF\x80"},
      {"\xC4\x80", std::nullopt},      // U+0100, past ISO 8859-1
      {"\xE2\x82\xAC", std::nullopt},  // the euro sign
      {"\xC3", std::nullopt},          // a lead byte at the end
      {"\xC3(", std::nullopt},         // a lead byte without its continuation
      {"\xE9", std::nullopt},          // ISO 8859-1 already, not UTF-8
  };
  // An empty name encodes to an empty string, which is distinct from the nullopt of a failure. C3
  // 89 is U+00C9 and so becomes the single byte C9.
  for (const auto& c : cases) EXPECT_EQ(EncodeName(c.text), c.bytes) << c.text;
}

// 9478 + 5 = 9483, the empty entry adds nothing, and 9483 + 7 = 9490 lands in the slot after the
// last entry, where the next one would start.
TEST(AppendEntry, ChainsFromTheHeaderAndKeepsTheEndAfterTheLastEntry) {
  PackHeader header;
  AppendEntry(header, "A", 5);
  AppendEntry(header, "B", 0);
  AppendEntry(header, "C", 7);
  EXPECT_EQ(header.entryCount, 3);
  EXPECT_EQ(header.offsets[0], 9478);
  EXPECT_EQ(header.offsets[1], 9483);
  EXPECT_EQ(header.offsets[2], 9483);
  EXPECT_EQ(header.offsets[3], 9490);
  EXPECT_EQ(header.offsets[4], 0);
  EXPECT_TRUE(HeaderIsConsistent(header));
}

TEST(AppendEntry, OffsetsWrapPastTwoGibAndStillChain) {
  PackHeader header;
  for (int i = 0; i < 3; ++i) AppendEntry(header, std::to_string(i), INT32_MAX);
  EXPECT_TRUE(HeaderIsConsistent(header));
  // The sum modulo 2^32 is 2147493123, above INT32_MAX, so the slot holds a negative number and is
  // compared as unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(header.offsets[3]), (9478U + 3U * INT32_MAX) % (1ULL << 32));
}

TEST(AppendEntry, HoldsAtMost128Entries) {
  PackHeader header;
  for (int i = 0; i < 128; ++i) AppendEntry(header, "N", 1);
  // The end after entry 127 goes to slot 128, which exists because the offsets table is longer
  // than the sizes table.
  EXPECT_EQ(header.offsets[128], 9478 + 128);
  EXPECT_THROW(AppendEntry(header, "N", 1), std::invalid_argument);
}

TEST(HeaderBytes, ReadsBackAsTheSameHeader) {
  PackHeader header;
  AppendEntry(header, "README.TXT", 30);
  AppendEntry(header, "CAF\xC3\x89.TXT", 65);
  // A name of 64 bytes fills its field and leaves no room for a zero byte, yet must come back
  // whole.
  AppendEntry(header, std::string(64, 'N'), 1);
  MemoryStream stream(AsText(HeaderBytes(header)));
  const PackHeader back = ReadPackHeader(stream);
  EXPECT_EQ(stream.Position(), HEADER_BYTES);
  EXPECT_EQ(back.entryCount, header.entryCount);
  EXPECT_EQ(back.sizes, header.sizes);
  EXPECT_EQ(back.names, header.names);
  EXPECT_EQ(back.offsets, header.offsets);
}

TEST(HeaderBytes, UnusedSlotsAreZero) {
  PackHeader header;
  AppendEntry(header, "A", 1);
  const std::string bytes = AsText(HeaderBytes(header));
  std::string expected(HEADER_BYTES, '\0');
  expected.replace(0, 2, "\x01\x00", 2);
  expected.replace(2, 4, "\x01\x00\x00\x00", 4);
  expected.replace(514, 1, "A");
  expected.replace(8834, 8, "\x06\x25\x00\x00\x07\x25\x00\x00", 8);  // 9478, then 9479
  EXPECT_EQ(bytes, expected);
}

TEST(HeaderBytes, RefusesNamesThatCannotBeStored) {
  // The first name is one byte too long for its field; the second is short enough but has no ISO
  // 8859-1 form.
  for (const std::string& name : {std::string(65, 'N'), std::string("\xE2\x82\xAC")}) {
    PackHeader header;
    AppendEntry(header, name, 1);
    EXPECT_THROW(HeaderBytes(header), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace unzrp
