// The mark of the zone a file came from, on Windows: which mark what is written from a pack is
// given, from the pack's stream and the zone of its path, and the stream read back from a real
// file. (Wine keeps no streams: what it shows as one is a file beside the file, reached by path
// alone; a mark given through a handle, as a rewritten pack is given it, is not shown there.)
#include "platform/files/zone_mark_windows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/path_rules_windows.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Found = FoundZoneMark::Found;

const std::string INTERNET = "[ZoneTransfer]\r\nZoneId=3\r\n";

TEST(ZoneMark, MarkGivenFromThePacksStreamAndPath) {
  const char* const own = "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://example.invalid/\r\n";
  const char* const internet = INTERNET.c_str();
  const struct {
    const char* what;
    Found found;
    const char* text;
    std::optional<DWORD> pathZone;
    const char* given;
  } cases[] = {
      {"a mark read whole, kept as it is", Found::WHOLE, own, std::nullopt, own},
      {"a mark read whole wins over the path's zone", Found::WHOLE, own, 0, own},
      {"an empty stream marks nothing", Found::WHOLE, "", std::nullopt, ""},
      {"a mark not read whole: the internet zone", Found::UNREADABLE, "", 0, internet},
      {"no mark, a path of the internet zone", Found::NONE, "", 3, internet},
      {"no mark, a path of the restricted zone", Found::NONE, "", 4,
       "[ZoneTransfer]\r\nZoneId=4\r\n"},
      {"no mark, a path of this machine", Found::NONE, "", 0, ""},
      {"no mark, a path of the intranet", Found::NONE, "", 1, ""},
      {"no mark, a trusted site", Found::NONE, "", 2, ""},
      {"no mark, no zone known", Found::NONE, "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoneMarkToGive({c.found, c.text}, c.pathZone), c.given) << c.what;
  }
}

TEST(ZoneMark, StreamReadBackWholeOrNot) {
  TempFolder root;
  const fs::path pack = root.Path() / "test.zrp";
  WriteFile(pack, "a pack");
  const std::wstring longPath = LongPathOf(Utf8(pack));
  const std::wstring stream = pack.wstring() + L":Zone.Identifier";

  EXPECT_EQ(FindZoneMark(longPath).found, Found::NONE);
  // On this machine's disk, a pack without a mark gives none: its path is no internet one.
  EXPECT_EQ(ReadZoneMark(longPath), "");

  WriteFile(stream, INTERNET);
  const FoundZoneMark whole = FindZoneMark(longPath);
  EXPECT_EQ(whole.found, Found::WHOLE);
  EXPECT_EQ(whole.text, INTERNET);

  // Longer than any mark is read: it still says the pack came from elsewhere.
  WriteFile(stream, std::string(ZONE_MARK_BYTES + 1, 'x'));
  EXPECT_EQ(FindZoneMark(longPath).found, Found::UNREADABLE);
  EXPECT_EQ(ReadZoneMark(longPath), INTERNET);
  WriteFile(stream, std::string(ZONE_MARK_BYTES, 'x'));
  EXPECT_EQ(FindZoneMark(longPath).found, Found::WHOLE);
}

}  // namespace
}  // namespace unzrp::testing
