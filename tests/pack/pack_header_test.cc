/*
 * Checks how a header is read, how its name fields are decoded and when its offsets count as
 * consistent. The reading tests let PackBuilder lay out the bytes and pass them through a
 * MemoryStream, while the consistency tests fill a PackHeader directly and need no bytes. Reading
 * and judging are separate steps: ReadPackHeader accepts a count that HeaderIsConsistent then
 * refuses.
 */
#include "pack/pack_header.h"

#include <gtest/gtest.h>

#include "tests/memory_stream.h"
#include "tests/pack_builder.h"

namespace unzrp {
namespace {

using testing::MemoryStream;
using testing::PackBuilder;

TEST(ReadPackHeader, ReadsAllFourTablesAndStopsAtTheData) {
  PackBuilder pack;
  pack.Add("A.TXT", "hello").Add("SND\\RAIN.RAW", "rain");
  // The last slot of each table, far past the two entries in use, shows that the tables are read
  // whole and not just up to the count.
  pack.sizes[127] = -7;
  pack.nameFields[129] = "LAST";
  pack.offsets[160] = 123456;
  MemoryStream stream(pack.Bytes(), 7);

  const PackHeader header = ReadPackHeader(stream);

  EXPECT_EQ(stream.Position(), HEADER_BYTES);
  EXPECT_EQ(header.entryCount, 2);
  EXPECT_EQ(header.sizes[0], 5);
  EXPECT_EQ(header.sizes[1], 4);
  EXPECT_EQ(header.sizes[127], -7);
  EXPECT_EQ(header.names[0], "A.TXT");
  EXPECT_EQ(header.names[1], "SND\\RAIN.RAW");
  EXPECT_EQ(header.names[129], "LAST");
  EXPECT_EQ(header.offsets[0], 9478);
  EXPECT_EQ(header.offsets[1], 9483);
  EXPECT_EQ(header.offsets[160], 123456);
}

TEST(ReadPackHeader, CountIsUnsigned) {
  PackBuilder pack;
  // Read as signed, this would come out as -1. It is also far above the 128 entries a pack can
  // have, and reading must still not fail.
  pack.count = 65535;
  MemoryStream stream(pack.Bytes());
  EXPECT_EQ(ReadPackHeader(stream).entryCount, 65535);
}

TEST(ReadPackHeader, NeedsAllOf9478Bytes) {
  const std::string bytes = PackBuilder{}.Bytes();
  ASSERT_EQ(bytes.size(), 9478U);
  MemoryStream whole(bytes);
  EXPECT_NO_THROW(ReadPackHeader(whole));
  // The cuts fall before the count, inside it, among the name fields (514 to 8833) and one byte
  // short of the end. The position afterwards shows that what was there is consumed before the
  // failure.
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, std::size_t{600}, std::size_t{9477}}) {
    MemoryStream cut(bytes.substr(0, length));
    EXPECT_THROW(ReadPackHeader(cut), StreamError) << length;
    EXPECT_EQ(cut.Position(), length);
  }
}

TEST(DecodeName, TakesIso88591UpToTheFirstZeroByte) {
  const struct {
    std::string field;
    std::string text;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"", ""},
      {std::string("AB\0CD", 5), "AB"},
      {std::string(64, 'x'), std::string(64, 'x')},
      {"CAF\xC9\xFF\x80", "CAF\xC3\x89\xC3\xBF\xC2\x80"},
  };
  for (const auto& c : cases) {
    // Every field is brought to exactly 64 bytes. The case of 64 letters is left with no zero
    // byte, so decoding has to stop at the field's end as well.
    const std::string field = (c.field + std::string(64, '\0')).substr(0, 64);
    EXPECT_EQ(DecodeName(std::as_bytes(std::span(field))), c.text) << c.field;
  }
}

// Each pair is an offset and a size, and an offset plus its size must give the next offset.
// INT32_MAX + 1 wraps to INT32_MIN and still chains, as does 9478 - 8 = 9470.
TEST(HeaderIsConsistent, ChecksOnlyTheEntriesInUse) {
  const struct {
    const char* what;
    std::uint16_t count;
    std::vector<std::pair<std::int32_t, std::int32_t>> offsetAndSize;
    bool consistent;
  } cases[] = {
      {"no entries, whatever the tables", 0, {{5, 7}, {99, 1}}, true},
      {"one entry, whatever the tables", 1, {{5, 7}, {99, 1}}, true},
      {"first offset need not be 9478", 2, {{0, 10}, {10, 3}}, true},
      {"chain from 9478", 3, {{9478, 10}, {9488, 0}, {9488, 5}}, true},
      {"gap", 2, {{9478, 10}, {9489, 3}}, false},
      {"overlap", 2, {{9478, 10}, {9487, 3}}, false},
      {"only the last pair differs", 3, {{9478, 1}, {9479, 1}, {9481, 1}}, false},
      {"slots past the count do not matter", 2, {{9478, 1}, {9479, 1}, {1, 1}}, true},
      {"sum wraps", 2, {{INT32_MAX, 1}, {INT32_MIN, 0}}, true},
      {"negative size", 2, {{9478, -8}, {9470, 1}}, true},
  };
  for (const auto& c : cases) {
    PackHeader header;
    header.entryCount = c.count;
    for (std::size_t i = 0; i < c.offsetAndSize.size(); ++i) {
      header.offsets[i] = c.offsetAndSize[i].first;
      header.sizes[i] = c.offsetAndSize[i].second;
    }
    EXPECT_EQ(HeaderIsConsistent(header), c.consistent) << c.what;
  }
}

// A header describes at most 128 entries; a larger count cannot be a pack, even where the
// offsets of the slots it would use chain.
TEST(HeaderIsConsistent, CountAbove128IsNeverConsistent) {
  // 128 is the last count allowed. 129 and 130 still fit the 130 names and 161 the 161 offsets, so
  // a check against those longer tables would let them through.
  for (const std::uint16_t count :
       std::initializer_list<std::uint16_t>{128, 129, 130, 161, 65535}) {
    PackHeader header;  // all zero: every slot chains
    header.entryCount = count;
    EXPECT_EQ(HeaderIsConsistent(header), count <= 128) << count;
  }
}

}  // namespace
}  // namespace unzrp
