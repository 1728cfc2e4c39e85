// zrp list and zrp check on the demo pack and on broken packs, and zrp's command line itself.
#include <gtest/gtest.h>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

// Runs zrp's list and check, and its handling of arguments, and compares statuses and printed
// text. The first tests read a demo pack from the source tree, whose four entries fix the expected
// sizes and offsets. The next ones build damaged packs and give the same bytes to both commands:
// list is content with a sound header, while check also compares the entries with the data and
// judges their names. Expected statuses are 2 for something that is not a pack, 1 for problems
// check finds, 0 where there are at most notes, and 64 for usage errors. The last tests build no
// pack, since arguments alone decide the result.
constexpr const char* DEMO = UNZRP_SOURCE_DIR "/docs/demo.zrp";

// The sizes are aligned to the right under the widest one, 6000, and add up to the total: 30 + 64
// + 6000 + 57 = 6151. A name keeps the separator the pack stored but is printed in UTF-8.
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
  // Inside a raw string both backslashes are literal: the pack stores one, and JSON has to escape
  // it as two.
  EXPECT_EQ(run.out.find(R"("name": "SND\\RAIN.RAW",)"), run.out.find(R"("name": "SND)"));
  // The offset counts from the start of the pack: the 9478-byte header plus the three entries
  // before, 30 + 64 + 6000, gives 15572. The literal spans lines, so the order of the fields and
  // their indentation are part of what is checked.
  EXPECT_NE(run.out.find(R"("index": 3,
    "name": "NOTES.TXT",
    "size": 57,
    "offset": 15572)"),
            std::string::npos)
      << run.out;
}

// A missing folder depends on where the pack is extracted, not on the pack, so it yields a note
// and leaves the status at 0.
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
  // The offsets in the messages below follow from these sizes: A takes 9478 to 9488, and B takes
  // 9488 to 14488.
  two.Add("A", "aaaaaaaaaa").Add("B", Content(5000, 1));
  const std::string whole = two.Bytes();

  PackBuilder gap = two;
  // Moves the start of entry 1 from 9488 to 9489, leaving one byte that belongs to no entry. The
  // change is made on a copy, so the pack in two stays sound.
  gap.offsets[1] += 1;
  PackBuilder tooMany;
  // Sets just the count in the header, one above the limit of 128, without adding any entry.
  tooMany.count = 129;
  PackBuilder refused;
  // Three names, each refused for a different reason, and a good one last, for which no problem is
  // expected.
  refused.Add("..\\UP", "x").Add("", "y").Add("SUB\\", "z").Add("OK", "fine");

  // A damaged header gives 2 from both commands with the same message. The pack cut at 12000 has a
  // whole header but only 2512 of B's 5000 bytes, so list succeeds and check returns 1. Bytes
  // after the last entry are worth a note and keep the status at 0.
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
    // An empty checkOut is found in any text, so for the packs that are refused outright this line
    // asks nothing; the check below that both commands print nothing on standard output covers
    // them.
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
  // The bytes arrive on standard input and are opened as /dev/stdin. The cut at 12000 is the same
  // as in the test above, and the problem has to be told in the same words, although it is found
  // by reading to the end.
  options.input = pack.Bytes().substr(0, 12000);
  const RunResult run = Zrp({"check", "/dev/stdin"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "entry 1 \"B\" needs 5000 bytes from offset 9488, the pack ends at 12000\n"
            "/dev/stdin: 2 entries, 1 problem: unzrp does not write every entry whole\n");
}

// Usage errors in zrp's own words, each naming what is wrong, with the hint of the command.
TEST(ZrpCommandLine, UsageErrorsAreOneLineAndAHint) {
  const std::string commands = "(commands: list, check, extract, diff, create, update, remove)";
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    // Begins with a space when it is not empty, because it is put straight after "zrp" in the
    // hint: " list" gives 'zrp list --help', and an empty one gives 'zrp --help'.
    std::string hint;  // the command whose --help is hinted at
  } cases[] = {
      {{}, "a command is required " + commands, ""},
      {{"lst", "x"}, "'lst' is not a command " + commands, ""},
      {{"help", "lst"}, "'lst' is not a command " + commands, ""},
      {{"-V"}, "'-V' is not an option of zrp", ""},
      {{"--version", "extra"}, "--version takes no other argument: 'extra'", ""},
      {{"--version", "list", "p.zrp"}, "--version takes no other argument: 'list'", " list"},
      {{"list"}, "PACK is required", " list"},
      {{"help", "list", "b.zrp"}, "unexpected argument 'b.zrp'", " list"},
      {{"list", "--json=yes please", "p.zrp"}, "--json takes no value", " list"},
      {{"create", "p.zrp"}, "PATH is required, or -T FILE", " create"},
      {{"remove", "p.zrp"}, "NAME is required", " remove"},
      {{"extract", "--bogus", "p.zrp"}, "'--bogus' is not an option of zrp extract", " extract"},
      {{"extract", "--bogus"}, "'--bogus' is not an option of zrp extract", " extract"},
      {{"extract", "-C", "a", "-C", "b", "p.zrp"}, "-C is given more than once", " extract"},
      {{"update", "-C", "a", "p.zrp", "x", "-C", "b"}, "-C is given more than once", " update"},
      {{"extract", "-v", "-v", "p.zrp"}, "-v is given more than once", " extract"},
      {{"extract", "p.zrp", "-C"}, "-C needs FOLDER", " extract"},
      {{"extract", "-O", "--mkdirs", "p.zrp"},
       "-O writes no file: it takes no --mkdirs",
       " extract"},
  };
  for (const auto& c : cases) {
    const RunResult run = Zrp(c.arguments);
    EXPECT_EQ(run.status, 64) << c.error;
    EXPECT_EQ(run.out, "") << c.error;
    // The whole of standard error is compared, so a second error line or a missing hint fails the
    // case.
    EXPECT_EQ(run.err,
              "zrp: " + c.error + "\nTry 'zrp" + c.hint + " --help' for more information.\n");
  }
}

TEST(ZrpCommandLine, HelpAndVersionGoToStandardOutput) {
  const RunResult help = Zrp({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit statuses, the same in every command"), std::string::npos);
  const RunResult createHelp = Zrp({"create", "--help"});
  EXPECT_NE(createHelp.out.find("Usage: zrp create [OPTIONS] PACK [PATH...]"), std::string::npos);
  EXPECT_NE(createHelp.out.find("empty folders are not stored"), std::string::npos);
  const RunResult version = Zrp({"--version"});
  EXPECT_EQ(version.status, 0);
  // With a start position of 0, rfind can match at the very beginning only, so this asks that the
  // text starts with "zrp " and leaves the version itself open.
  EXPECT_EQ(version.out.rfind("zrp ", 0), 0U);
  EXPECT_EQ(help.err + createHelp.err + version.err, "");
  // zrp help [COMMAND] is --help by another name.
  EXPECT_EQ(Zrp({"help"}).out, help.out);
  // Compared with the output of "update --help" rather than with fixed text, so the wording of the
  // help can change while the two ways of asking for it must stay the same.
  const RunResult updateHelp = Zrp({"help", "update"});
  EXPECT_EQ(updateHelp.status, 0);
  EXPECT_EQ(updateHelp.out, Zrp({"update", "--help"}).out);
  EXPECT_NE(updateHelp.out.find("Usage: zrp update [OPTIONS] PACK [PATH...]"), std::string::npos);
}

}  // namespace
}  // namespace unzrp::testing
