/*
 * Converts each text both ways between UTF-8 and wide text, up to U+1F3B5, which takes four bytes
 * in UTF-8 and two wide characters on Windows.
 */
#include "platform/text/wide_text_windows.h"

#include <gtest/gtest.h>

namespace unzrp {
namespace {

TEST(WideText, ConvertsBothWaysBeyondTheCodePage) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"A.TXT", L"A.TXT"},
      {"CAF\xC3\x89\xC3\xBF\xC2\x80", L"CAF\u00C9\u00FF\u0080"},
      {"\xCE\xA9-\xE6\x97\xA5-\xF0\x9F\x8E\xB5", L"\u03A9-\u65E5-\U0001F3B5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
  }
}

}  // namespace
}  // namespace unzrp
