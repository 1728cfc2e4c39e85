// zrp list and zrp check on the demo pack and on broken packs, and zrp's command line itself.
#include <gtest/gtest.h>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

constexpr const char* DEMO = UNZRP_SOURCE_DIR "/docs/demo.zrp";

TEST(ZrpList, ShowsTheDemoPackAlignedWithATotal) {
  const RunResult run = Zrp({"list", DEMO});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "0    30  README.TXT\n"
            "1    64  CAF\xC3\x89.TXT\n"
            "2  6000  SND\\RAIN.RAW\n"
            "3    57  NOTES.TXT\n"
            "4 entries, 6151 bytes\n");
}

TEST(ZrpList, JsonGivesWhereEachEntrysDataStarts) {
  const RunResult run = Zrp({"list", "--json", DEMO});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find(R"("name": "SND\\RAIN.RAW",)"), run.out.find(R"("name": "SND)"));
  EXPECT_NE(run.out.find(R"("index": 3,
    "name": "NOTES.TXT",
    "size": 57,
    "offset": 15572)"),
            std::string::npos)
      << run.out;
}

TEST(ZrpCheck, DemoPackIsWholeWithANoteOnItsSubfolder) {
  const RunResult run = Zrp({"check", DEMO});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "note: entry 2 \"SND\\RAIN.RAW\" is skipped where the folder SND does not exist (zrp "
            "extract --mkdirs makes it)\n" +
                std::string(DEMO) +
                ": 4 entries, 6151 bytes of data: unzrp writes every entry whole\n");
}

TEST(ZrpInspect, BrokenPacks) {
  TempFolder root;
  const std::string packPath = root / "broken.zrp";
  PackBuilder two;
  two.Add("A", "aaaaaaaaaa").Add("B", Content(5000, 1));
  const std::string whole = two.Bytes();

  PackBuilder gap = two;
  gap.offsets[1] += 1;
  PackBuilder tooMany;
  tooMany.count = 129;
  PackBuilder refused;
  refused.Add("..\\UP", "x").Add("", "y").Add("SUB\\", "z").Add("OK", "fine");

  const struct {
    const char* what;
    std::string bytes;
    int listStatus;
    int checkStatus;
    std::string checkOut;  // a line check prints
    std::string err;       // what both print on standard error
  } cases[] = {
      {"inconsistent", gap.Bytes(), 2, 2, "",
       "not a pack: the header is inconsistent: entry 0 ends at offset 9488, but entry 1 starts "
       "at 9489"},
      {"more than 128", tooMany.Bytes(), 2, 2, "",
       "not a pack: the header counts 129 entries, and a pack holds at most 128"},
      {"cut in the header", whole.substr(0, 9000), 2, 2, "",
       "not a pack: it ends inside the 9478-byte header (the file has 9000 bytes)"},
      {"empty", "", 2, 2, "",
       "not a pack: it ends inside the 9478-byte header (the file has 0 bytes)"},
      {"cut in an entry", whole.substr(0, 12000), 0, 1,
       "entry 1 \"B\" needs 5000 bytes from offset 9488, the pack ends at 12000\n", ""},
      {"trailing bytes", whole + "trailing", 0, 0,
       "note: 8 bytes after the last entry, never read\n", ""},
      {"refused names", refused.Bytes(), 0, 1,
       "entry 0 \"..\\UP\" is never written: it leads out of the folder\n"
       "entry 1 \"\" is never written: it has no name\n"
       "entry 2 \"SUB\\\" is never written: it names a folder, not a file\n",
       ""},
  };
  for (const auto& c : cases) {
    WriteFile(packPath, c.bytes);
    const RunResult list = Zrp({"list", packPath});
    EXPECT_EQ(list.status, c.listStatus) << c.what;
    const RunResult check = Zrp({"check", packPath});
    EXPECT_EQ(check.status, c.checkStatus) << c.what;
    EXPECT_NE(check.out.find(c.checkOut), std::string::npos) << c.what << "\n" << check.out;
    if (c.err.empty()) {
      EXPECT_EQ(list.err, "") << c.what;
      EXPECT_EQ(check.err, "") << c.what;
    } else {
      EXPECT_EQ(list.err, "zrp: " + packPath + ": " + c.err + "\n") << c.what;
      EXPECT_EQ(check.err, list.err) << c.what;
      EXPECT_EQ(list.out + check.out, "") << c.what;
    }
  }
}

// Through a pipe the size of the pack cannot be told, so the data is read through.
TEST(ZrpCheck, ReadsThroughAPackWhoseSizeCannotBeTold) {
  PackBuilder pack;
  pack.Add("A", "aaaaaaaaaa").Add("B", Content(5000, 1));
  RunOptions options;
  options.input = pack.Bytes().substr(0, 12000);
  const RunResult run = Zrp({"check", "/dev/stdin"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "entry 1 \"B\" needs 5000 bytes from offset 9488, the pack ends at 12000\n"
            "/dev/stdin: 2 entries, 1 problem: unzrp does not write every entry whole\n");
}

TEST(ZrpCommandLine, UsageErrorsAreOneLineAndAHint) {
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{}, "zrp: A subcommand is required\nTry 'zrp --help' for more information.\n"},
      {{"list"}, "zrp: PACK is required\nTry 'zrp list --help' for more information.\n"},
      {{"create", "p.zrp"},
       "zrp: PATH is required\nTry 'zrp create --help' for more information.\n"},
      {{"extract", "--bogus", "p.zrp"},
       "zrp: The following argument was not expected: --bogus\nTry 'zrp extract --help' for more "
       "information.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = Zrp(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(ZrpCommandLine, HelpAndVersionGoToStandardOutput) {
  const RunResult help = Zrp({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit statuses:"), std::string::npos);
  const RunResult createHelp = Zrp({"create", "--help"});
  EXPECT_NE(createHelp.out.find("Usage: zrp create [OPTIONS] PACK PATH..."), std::string::npos);
  EXPECT_NE(createHelp.out.find("empty folders are not stored"), std::string::npos);
  const RunResult version = Zrp({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zrp ", 0), 0U);
  EXPECT_EQ(help.err + createHelp.err + version.err, "");
}

}  // namespace
}  // namespace unzrp::testing
