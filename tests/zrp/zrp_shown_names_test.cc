// Names and paths that hold control characters reach zrp's streams made visible, never raw: a
// terminal must not be cleared, retitled or shown a forged line by a pack. --json gives them back
// exact.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

// Sets the terminal's title, then clears the screen (0x9B is CSI in ISO 8859-1), then forges a
// line of check's.
constexpr const char* HOSTILE =
    "T\x1b]0;X\x07\x9b"
    "2J\nfake: unzrp writes every entry whole\x7f";
constexpr const char* HOSTILE_UTF8 =
    "T\x1b]0;X\x07\xc2\x9b"
    "2J\nfake: unzrp writes every entry whole\x7f";
constexpr const char* HOSTILE_SHOWN =
    R"(T\x1b]0;X\x07\x9b2J\x0afake: unzrp writes every entry whole\x7f)";

// The first control character a terminal would act on: any below 0x20 but the line ends zrp
// prints, DEL, and U+0080-U+009F in UTF-8. Empty when there is none.
std::string RawControlIn(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c < 0x20 && c != '\n') || c == 0x7F) {
      return "byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return "a C1 control at " + std::to_string(i);
  }
  return {};
}

TEST(ZrpShownNames, NoNameReachesTheStreamsRaw) {
  TempFolder root;
  const std::filesystem::path out = root.Path() / "out";
  std::filesystem::create_directory(out);
  // A Linux file name need not be UTF-8: the 0x9B of this one stands alone.
  const std::string pack = root / "p\x1b[2J\x9b.zrp";
  const std::string packShown = root / R"(p\x1b[2J\x9b.zrp)";
  PackBuilder builder;
  builder.Add(HOSTILE, "first").Add("SUB\x1b[2J\\F\x85", "f").Add(HOSTILE, "later");
  const std::string bytes = builder.Bytes();
  WriteFile(pack, bytes.substr(0, bytes.size() - 2));  // entry 2 is cut short

  const std::string sub = R"("SUB\x1b[2J\F\x85")";
  const std::string hostile = std::string("\"") + HOSTILE_SHOWN + "\"";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"list", pack},
       0,
       std::string("0  5  ") + HOSTILE_SHOWN + "\n1  1  SUB\\x1b[2J\\F\\x85\n2  5  " +
           HOSTILE_SHOWN + "\n3 entries, 11 bytes\n",
       ""},
      {{"check", pack},
       1,
       "note: entry 1 " + sub +
           " is skipped where the folder SUB\\x1b[2J does not exist (zrp extract --mkdirs "
           "makes it)\n" +
           "entry 2 " + hostile + " needs 5 bytes from offset 9484, the pack ends at 9487\n" +
           "note: entry 2 " + hostile +
           " goes to the file of entry 0: the later one is what stays\n" + packShown +
           ": 3 entries, 1 problem: unzrp does not write every entry whole\n",
       ""},
      {{"extract", "-v", "-C", out.string(), pack},
       2,
       out.string() + "/" + HOSTILE_SHOWN + "\n",
       "zrp: " + out.string() + R"(/SUB\x1b[2J/F\x85: the folder SUB\x1b[2J does not exist)" +
           "\n" + "zrp: " + packShown + ": ends inside the data of entry 2 " + hostile +
           ", which needs 5 bytes from offset 9484; the pack ends at 9487\n"},
      {{"list", root / "gone\x1b[2J\n.zrp"},
       3,
       "",
       "zrp: " + (root / R"(gone\x1b[2J\x0a.zrp)") + ": No such file or directory\n"},
      {{"list", "--bogus\x1b[2J", pack},
       64,
       "",
       "zrp: '--bogus\\x1b[2J' is not an option of zrp list\n"
       "Try 'zrp list --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = Zrp(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.front();
    EXPECT_EQ(run.out, c.out) << c.arguments.front();
    EXPECT_EQ(run.err, c.err) << c.arguments.front();
    EXPECT_EQ(RawControlIn(run.out + run.err), "") << c.arguments.front();
  }

  const RunResult json = Zrp({"list", "--json", pack});
  EXPECT_EQ(json.status, 0);
  const nlohmann::json listed = nlohmann::json::parse(json.out);
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_EQ(listed[0]["name"], HOSTILE_UTF8);
  EXPECT_EQ(listed[1]["name"], "SUB\x1b[2J\\F\xc2\x85");
}

// Every byte a name field can hold decodes to a character that --json writes exactly and that the
// table shows without a raw control character.
TEST(ZrpShownNames, EveryStoredByteIsExactInJsonAndNeverRawInTheTable) {
  TempFolder root;
  const std::string pack = root / "bytes.zrp";
  PackBuilder builder;
  std::vector<std::string> expected;
  for (int first = 1; first < 256; first += 64) {
    std::string name;
    std::string utf8;
    for (int c = first; c < std::min(first + 64, 256); ++c) {
      name += static_cast<char>(c);
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    builder.Add(name, "x");
    expected.push_back(utf8);
  }
  builder.WriteTo(pack);

  const RunResult table = Zrp({"list", pack});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(RawControlIn(table.out), "");
  const RunResult json = Zrp({"list", "--json", pack});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.err, "");
  const nlohmann::json listed = nlohmann::json::parse(json.out);
  std::vector<std::string> names;
  std::transform(listed.begin(), listed.end(), std::back_inserter(names),
                 [](const nlohmann::json& entry) { return entry["name"]; });
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace unzrp::testing
