#include "pack/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace unzrp {
namespace {

using namespace std::string_literals;

TEST(ShownText, MakesControlCharactersAndBadBytesVisible) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"A.TXT", "A.TXT"},
      {"\x1b]0;title\x07", R"(\x1b]0;title\x07)"},
      {"A\nfake: line", R"(A\x0afake: line)"},
      {"A\tB\rC", R"(A\x09B\x0dC)"},
      {"A\0B"s, R"(A\x00B)"},
      {"DEL\x7f", R"(DEL\x7f)"},
      {"NEL\xc2\x85", R"(NEL\x85)"},  // U+0085
      {"CSI\xc2\x9b"
       "2J",
       R"(CSI\x9b2J)"},  // U+009B
      {"\xc2\x80\xc2\x9f", R"(\x80\x9f)"},
      {"NBSP\xc2\xa0", "NBSP\xc2\xa0"},  // U+00A0: the first after the controls
      {"CAF\xc3\x89 caf\xc3\xa9", "CAF\xc3\x89 caf\xc3\xa9"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},
      {R"(SND\RAIN.RAW)", R"(SND\RAIN.RAW)"},
      {R"(\x1b)", R"(\x1b)"},
      {"LATIN1\xe9.TXT", R"(LATIN1\xe9.TXT)"},      // a Linux file name that is not UTF-8
      {"\xe2\x82", R"(\xe2\x82)"},                  // a sequence cut short
      {"\xc0\x8a", R"(\xc0\x8a)"},                  // an overlong newline
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},          // a surrogate
      {"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},  // above U+10FFFF
      {"\x9b"
       "2J",
       R"(\x9b2J)"},  // a raw C1 byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    EXPECT_EQ(ShownText(c.shown), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace unzrp
