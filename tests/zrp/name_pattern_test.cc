// NAME patterns against stored names: a table of pattern, name and whether it matches.
#include <gtest/gtest.h>

#include "zrp/name_pattern.h"
#include "zrp/name_selection.h"

namespace unzrp::testing {
namespace {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(NamePattern, MatchesAsTheTableSays) {
  const PatternCase cases[] = {
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TXT.BAK", false},
      {"*.TXT", "DOCS\\README.TXT", true},  // "*" takes separators too
      {"SND/*", "SND\\RAIN.RAW", true},     // either separator matches either
      {"SND\\*", "SND/RAIN.RAW", true},
      {"SND/*", "SNDRAIN.RAW", false},
      {"*", "", true},
      {"?", "", false},
      {"?", "\xC3\x89", true},  // one character, two bytes in UTF-8
      {"CAF?.TXT", "CAF\xC3\x89.TXT", true},
      {"??", "\xC3\x89", false},
      {"[A-C]*", "BOOT.CFG", true},
      {"[A-C]*", "DOOR.CFG", false},
      {"[!A-C]*", "DOOR.CFG", true},
      {"[^A-C]*", "BOOT.CFG", false},
      {"[]]", "]", true},
      {"[*]", "*", true},
      {"[*]", "A", false},
      {"A[/]B", "A\\B", true},              // a set holding a separator takes either
      {"[AB", "[AB", true},                 // no "]": the "[" stands for itself
      {"readme.txt", "README.TXT", false},  // case as stored
      {"*A*B*C", "XAYBZAQC", true},
      {"*A*B*C", "XAYBZAQ", false},
      {"S*D*W", "SND\\RAIN.RAW", true},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(zrp::NamePattern(c.pattern).Matches(c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(NameSelection, FindsStoredNamesAsTheyAreAndByPattern) {
  zrp::NameSelection selection({"A[1].TXT", "SND/*", "*.NONE"});
  EXPECT_TRUE(selection.Selects("A[1].TXT"));  // a stored name is found as it is written
  EXPECT_TRUE(selection.Selects("SND\\RAIN.RAW"));
  EXPECT_FALSE(selection.Selects("README.TXT"));
  EXPECT_EQ(selection.Missing(), std::vector<std::string>{"*.NONE"});
  EXPECT_TRUE(zrp::NameSelection({}).Selects("ANY"));
}

}  // namespace
}  // namespace unzrp::testing
