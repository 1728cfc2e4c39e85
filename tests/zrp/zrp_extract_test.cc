// zrp extract: unzrp's rules without the dialogs, with every skipped entry named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Runs zrp extract as a program on packs built by the tests and compares its exit status, both
// output streams and the files on disk with exact expectations. The fixture gives a test a
// temporary root holding an empty folder to extract into and a pack path beside it, so a file that
// lands outside the folder still shows up under the root. A test fills a PackBuilder, has it
// written to packPath_ through Extract or by itself, runs zrp and reads the folder back. The
// statuses expected are 0 for success, 1 for skipped entries or unknown names, 2 for a broken pack
// and 3 for a system failure.
class ZrpExtract : public ::testing::Test {
 protected:
  ZrpExtract() { fs::create_directory(out_); }

  // Writes the pack anew on each call, so a test can empty the folder between calls and start from
  // the same bytes. The pack is the last argument here, which leaves no place for entry names
  // after it; the tests that name entries call Zrp themselves.
  RunResult Extract(const PackBuilder& pack, std::vector<std::string> flags,
                    RunOptions options = {}) {
    pack.WriteTo(packPath_);
    std::vector<std::string> arguments = {"extract", "-C", out_.string()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    arguments.push_back(packPath_);
    return Zrp(arguments, std::move(options));
  }

  // Members are initialised in the order they are declared, so root_ has to stay first: out_ and
  // packPath_ are built from it, and the constructor body then creates out_.
  TempFolder root_;
  fs::path out_ = root_.Path() / "out";
  std::string packPath_ = root_ / "test.zrp";
};

// The first two names both resolve to the root, one level above the folder. The two passes show
// that --mkdirs changes the outcome for NEW\DEEP\F.TXT alone: the other three skips remain, which
// keeps the status at 1 either way.
TEST_F(ZrpExtract, NothingAppearsOutsideTheFolderWithOrWithoutMkdirs) {
  PackBuilder pack;
  pack.Add("../ESCAPED", "parent")
      .Add(R"(SUB\..\..\ESCAPED2)", "parent, with backslashes")
      .Add("/ABSOLUTE.TXT", "beneath the folder all the same")
      .Add("NEW\\DEEP\\F.TXT", "needs two folders")
      .Add("LINK\\THROUGH.TXT", "through a link that leads out")
      .Add("KEPT", "its own bytes");

  for (const bool mkdirs : {false, true}) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    fs::create_directory(root_.Path() / "outside");
    fs::create_directory_symlink(root_.Path() / "outside", out_ / "LINK");
    const RunResult run =
        Extract(pack, mkdirs ? std::vector<std::string>{"--mkdirs"} : std::vector<std::string>{});
    EXPECT_EQ(run.status, 1) << mkdirs;
    EXPECT_EQ(run.out, "");
    const std::string out = out_.string();
    std::string expectedErr;
    for (const std::string line :
         {"/../ESCAPED: leads out of the folder", "/SUB/../../ESCAPED2: leads out of the folder",
          mkdirs ? "" : "/NEW/DEEP/F.TXT: the folder NEW/DEEP does not exist",
          "/LINK/THROUGH.TXT: leads out of the folder"}) {
      // With --mkdirs the line for NEW/DEEP/F.TXT is an empty string, left out here because that
      // entry is then written. The messages turn backslashes into slashes but keep the ".." steps,
      // so SUB\..\..\ESCAPED2 is told as SUB/../../ESCAPED2.
      if (!line.empty()) expectedErr.append("zrp: ").append(out).append(line).append("\n");
    }
    EXPECT_EQ(run.err, expectedErr) << mkdirs;
    // The whole root is compared, not just the folder: ESCAPED beside the pack or
    // outside/THROUGH.TXT behind the link would be an extra key and fail the test. The pack is in
    // the map as well, so its bytes must be unchanged.
    Files expected = {{"test.zrp", pack.Bytes()},
                      {"out/ABSOLUTE.TXT", "beneath the folder all the same"},
                      {"out/KEPT", "its own bytes"}};
    if (mkdirs) expected["out/NEW/DEEP/F.TXT"] = "needs two folders";
    EXPECT_EQ(FilesIn(root_.Path()), expected) << mkdirs;
    fs::remove(out_ / "LINK");
  }
}

// Names that name a folder are never written, with or without --mkdirs, which makes nothing for
// them; and check tells of every entry that extract skips in a folder that holds nothing yet,
// those that need a folder as a note.
TEST_F(ZrpExtract, CheckTellsWhatExtractDoesInAnEmptyFolder) {
  // Six spellings, with either separator, whose last part is empty or a lone dot, so that no file
  // name is left to write to.
  const std::vector<std::string> folderNames = {"A/", "B\\", "C\\.", "D/./", "E//", "q/r/"};
  PackBuilder pack;
  for (const std::string& name : folderNames) pack.Add(name, "bytes of " + name);
  pack.Add("d1//x", "needs d1").Add("./d1/y", "needs d1 too").Add("KEPT", "kept");
  pack.WriteTo(packPath_);

  std::string checkOut;
  std::string extractErr;
  for (std::size_t j = 0; j < folderNames.size(); ++j) {
    checkOut += "entry " + std::to_string(j) + " \"" + folderNames[j] +
                "\" is never written: it names a folder, not a file\n";
    std::string shown = folderNames[j];
    std::replace(shown.begin(), shown.end(), '\\', '/');
    extractErr += "zrp: " + out_.string() + "/" + shown + ": names a folder, not a file\n";
  }
  const std::string skippedWithoutD1 =
      "zrp: " + out_.string() + "/d1//x: the folder d1 does not exist\nzrp: " + out_.string() +
      "/./d1/y: the folder d1 does not exist\n";
  const RunResult check = Zrp({"check", packPath_});
  EXPECT_EQ(check.status, 1);
  // The 9 entries are the six folder names, the two beneath d1 and KEPT. The two notes do not
  // count among the problems, so the total is 6 and not 8.
  EXPECT_EQ(
      check.out,
      checkOut +
          "note: entry 6 \"d1//x\" is skipped where the folder d1 does not exist (zrp extract "
          "--mkdirs makes it)\n"
          "note: entry 7 \"./d1/y\" is skipped where the folder d1 does not exist (zrp "
          "extract --mkdirs makes it)\n" +
          packPath_ + ": 9 entries, 6 problems: unzrp does not write every entry whole\n");

  for (const bool mkdirs : {false, true}) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    const RunResult run =
        Extract(pack, mkdirs ? std::vector<std::string>{"--mkdirs"} : std::vector<std::string>{});
    EXPECT_EQ(run.status, 1) << mkdirs;
    EXPECT_EQ(run.err, extractErr + (mkdirs ? "" : skippedWithoutD1)) << mkdirs;
    Files expected{{"KEPT", "kept"}};
    if (mkdirs) expected.insert({{"d1/x", "needs d1"}, {"d1/y", "needs d1 too"}});
    EXPECT_EQ(FilesIn(out_), expected) << mkdirs;
    // FilesIn tells of files and not of empty folders, so what lies directly in the folder is
    // counted too: KEPT and d1 make 2 with --mkdirs, KEPT alone makes 1. A folder A or q made for
    // a skipped name would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()),
              mkdirs ? 2 : 1);
  }
}

TEST_F(ZrpExtract, NeverWritesOverThePack) {
  PackBuilder pack;
  pack.Add("test.zrp", "would destroy the pack").Add("AFTER", "still written");
  pack.WriteTo(packPath_);
  // The root itself is the target here, so the entry test.zrp resolves to the path of the pack.
  // AFTER comes later in the pack and shows that the refusal skips one entry without ending the
  // run.
  const RunResult run = Zrp({"extract", "-C", root_.Path().string(), packPath_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zrp: " + packPath_ + ": is the pack being read\n");
  EXPECT_EQ(ReadFile(packPath_), pack.Bytes());
  EXPECT_EQ(ReadFile(root_.Path() / "AFTER"), "still written");
}

TEST_F(ZrpExtract, OnlyTheNamedEntriesAndVerboseNamesThem) {
  PackBuilder pack;
  // The byte C9 in the stored name comes out as C3 89, the UTF-8 form of the same letter, in the
  // verbose output, in the file name on disk and in the name given as an argument below.
  pack.Add("A.TXT", "a").Add("SKIP", Content(5000, 1)).Add("CAF\xC9.TXT", "b");
  const RunResult run = Extract(pack, {"-v"});
  EXPECT_EQ(run.status, 0);
  const std::string out = out_.string() + "/";
  EXPECT_EQ(run.out, out + "A.TXT\n" + out + "SKIP\n" + out + "CAF\xC3\x89.TXT\n");

  // Without a fresh folder, SKIP from the first run would still be there and the second run could
  // not be told to have left it out.
  fs::remove_all(out_);
  fs::create_directory(out_);
  pack.WriteTo(packPath_);
  const RunResult some =
      Zrp({"extract", "-C", out_.string(), packPath_, "CAF\xC3\x89.TXT", "NOPE", "A.TXT"});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(some.out, "");
  EXPECT_EQ(some.err, "zrp: NOPE: is not in the pack\n");
  EXPECT_EQ(FilesIn(out_), (Files{{"A.TXT", "a"}, {"CAF\xC3\x89.TXT", "b"}}));
}

// A NAME finds its entry with "/" or "\\" between folders, whichever the pack stored.
TEST_F(ZrpExtract, NamesMatchWithEitherSeparator) {
  PackBuilder pack;
  pack.Add("SND\\RAIN.RAW", "rain").Add("DOC/README", "doc").Add("OTHER", "not named");
  pack.WriteTo(packPath_);
  // Neither SND nor DOC exists in the new folder, so without --mkdirs both entries would be
  // skipped even though their names match.
  const RunResult run =
      Zrp({"extract", "--mkdirs", "-C", out_.string(), packPath_, "SND/RAIN.RAW", "DOC\\README"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(out_), (Files{{"SND/RAIN.RAW", "rain"}, {"DOC/README", "doc"}}));
}

// -O: the selected entries' bytes in stored order on standard output, nothing else there, and no
// file written; the statuses are extract's.
TEST_F(ZrpExtract, ToStandardOutputWritesTheBytesAlone) {
  PackBuilder pack;
  pack.Add("A", "first;").Add("SND\\RAIN.RAW", Content(70000, 1)).Add("..\\UP", "third;");
  pack.WriteTo(packPath_);
  RunOptions inOut;
  // No -C is passed, so a file written by mistake under a relative name would land in the folder
  // the run starts in; the FilesIn check after the loop then finds it.
  inOut.startFolder = out_.string();
  // The output follows the pack's order, not that of the arguments: "../UP" before "A" still gives
  // "first;third;". The entry ..\UP comes out with status 0, though extraction to a folder skips
  // such a name.
  const struct {
    std::vector<std::string> names;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, 0, "first;" + Content(70000, 1) + "third;", ""},
      {{"../UP", "A"}, 0, "first;third;", ""},
      {{"SND/RAIN.RAW", "NOPE"}, 1, Content(70000, 1), "zrp: NOPE: is not in the pack\n"},
  };
  for (const auto& c : cases) {
    for (const char* flag : {"-O", "--to-stdout"}) {
      std::vector<std::string> arguments = {"extract", flag, packPath_};
      arguments.insert(arguments.end(), c.names.begin(), c.names.end());
      const RunResult run = Zrp(arguments, inOut);
      EXPECT_EQ(run.status, c.status) << flag;
      EXPECT_EQ(run.out, c.out) << flag;
      EXPECT_EQ(run.err, c.err) << flag;
    }
  }
  EXPECT_EQ(FilesIn(out_), Files{});

  RunOptions full;
  // The shell gets the binary as $0 and the pack as $1, so neither path has to be quoted inside
  // the script, and exec makes the status zrp's own. Writing to /dev/full fails with "No space
  // left on device".
  full.argv = {"/bin/sh", "-c", R"(exec "$0" extract -O "$1" >/dev/full)", ZRP_BINARY, packPath_};
  const RunResult failed = RunProgram(full);
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(failed.err, "zrp: standard output: No space left on device\n");

  // Entry 1 starts at 9478 + 6 = 9484, after the header and "first;", and 5000 of its 70000 bytes
  // remain. One whole chunk of 4096 bytes is written; the 904 bytes after it are not.
  WriteFile(packPath_, pack.Bytes().substr(0, 9478 + 6 + 5000));
  const RunResult cut = Zrp({"extract", "-O", packPath_});
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.out, "first;" + Content(4096, 1));
  EXPECT_EQ(cut.err, "zrp: " + packPath_ +
                         ": ends inside the data of entry 1 \"SND\\RAIN.RAW\", which needs 70000 "
                         "bytes from offset 9484; the pack ends at 14484\n");
}

// E1 starts at 9478 + 10 = 9488 with 5000 of its 9000 bytes present, of which the 4096 of one
// whole chunk are kept. The shortened file stays on disk, so the status and the message are what
// tell the caller that it is incomplete. E2 is not created.
TEST_F(ZrpExtract, CutPackKeepsWholeChunksAndFails) {
  PackBuilder pack;
  pack.Add("E0", Content(10, 0)).Add("E1", Content(9000, 1)).Add("E2", "never");
  WriteFile(packPath_, pack.Bytes().substr(0, 9478 + 10 + 5000));
  const RunResult run = Zrp({"extract", "-C", out_.string(), packPath_});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zrp: " + packPath_ +
                         ": ends inside the data of entry 1 \"E1\", which needs 9000 bytes from "
                         "offset 9488; the pack ends at 14488\n");
  EXPECT_EQ(FilesIn(out_), (Files{{"E0", Content(10, 0)}, {"E1", Content(4096, 1)}}));
}

TEST_F(ZrpExtract, WriteFailureNamesTheFileAndTheReason) {
  PackBuilder pack;
  pack.Add("SMALL", "fits").Add("BIG.BIN", Content(100000, 1)).Add("NEXT", "never");
  RunOptions options;
  // The limit falls inside BIG.BIN, while SMALL fits. The pack is larger than the limit too, but
  // Extract writes it before it starts the run that gets these options.
  options.fileSizeLimit = 70000;
  const RunResult run = Extract(pack, {}, options);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "zrp: " + out_.string() + "/BIG.BIN: File too large\n");
  EXPECT_EQ(ReadFile(out_ / "SMALL"), "fits");
  EXPECT_FALSE(fs::exists(out_ / "NEXT"));
}

// Tells the two failures apart by status: a pack of 5 bytes, shorter than the header, gives 2, and
// a target folder that does not exist gives 3 and is not made.
TEST_F(ZrpExtract, NotAPackOrNoFolderFails) {
  WriteFile(packPath_, "short");
  EXPECT_EQ(Zrp({"extract", packPath_}).status, 2);
  PackBuilder pack;
  pack.Add("A", "a").WriteTo(packPath_);
  const RunResult run = Zrp({"extract", "-C", root_ / "nosuch", packPath_});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "zrp: " + (root_ / "nosuch") + ": No such file or directory\n");
}

// More than 64 MiB with standard error on a terminal: a line of progress, erased at the end.
TEST_F(ZrpExtract, ProgressOnlyOnATerminal) {
  PackBuilder pack;
  // 65 << 20 is 68157440 bytes, one MiB above the 64 MiB from which progress is shown, and it
  // appears as "65.0 MiB" in the line.
  pack.Add("BIG.BIN", std::string(65 << 20, 'x'));
  RunOptions terminal;
  terminal.terminal = true;
  terminal.errorsToTerminal = true;
  const RunResult shown = Extract(pack, {}, terminal);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.terminal.find(" MiB of 65.0 MiB"), std::string::npos) << shown.terminal;
  EXPECT_EQ(shown.terminal.back(), '\r');  // the line is blanked out, the cursor back at its start
  const RunResult piped = Extract(pack, {});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace unzrp::testing
