// zrp create: packs that unzrp and zrp extract give back byte for byte, and every refusal.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Lets a test pass relative paths: DIR, the pack and the inputs are looked up from `folder`, and
// messages name them without the temporary folder's random name.
RunOptions StartedIn(const fs::path& folder) {
  RunOptions options;
  options.startFolder = folder.string();
  return options;
}

// Makes one pack from a folder and reads it back three ways: by its listing, through unzrp and
// through zrp extract. The extracted trees are compared by FilesIn, which takes in regular files
// alone, so EMPTY-FOLDER, which no entry stands for, makes no difference there.
TEST(ZrpCreate, RoundTripThroughUnzrpAndZrpExtract) {
  TempFolder root;
  const fs::path src = root.Path() / "src";
  fs::create_directories(src / "SND" / "DEEP");
  fs::create_directory(src / "EMPTY-FOLDER");
  WriteFile(src / "README.TXT", "hello\n");
  WriteFile(src / PathFromUtf8("CAF\xC3\x89.TXT"), "an ISO 8859-1 name\n");
  WriteFile(src / "EMPTY", "");
  WriteFile(src / "SND" / "RAIN.RAW", Content(10000, 1));
  WriteFile(src / "SND" / "DEEP" / "X.BIN", Content(4097, 2));
  const std::string pack = root / "made.zrp";

  const RunResult create = Zrp({"create", "-C", src.string(), pack, "."});
  ASSERT_EQ(create.status, 0) << create.err;
  EXPECT_EQ(create.out + create.err, "");

  const RunResult list = Zrp({"list", "--json", pack});
  ASSERT_EQ(list.status, 0);
  const nlohmann::json listed = nlohmann::json::parse(list.out);
  std::vector<std::pair<std::string, int>> entries;
  std::transform(listed.begin(), listed.end(), std::back_inserter(entries),
                 [](const nlohmann::json& entry) {
                   return std::pair<std::string, int>(entry["name"], entry["size"]);
                 });
  // The entries stand in the order of their names, not in the order the files were made, and
  // subfolders are set off by backslashes. Sizes count bytes: "an ISO 8859-1 name" and its line
  // feed make 19.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"CAF\xC3\x89.TXT", 19},
                                                               {"EMPTY", 0},
                                                               {"README.TXT", 6},
                                                               {"SND\\DEEP\\X.BIN", 4097},
                                                               {"SND\\RAIN.RAW", 10000}}));

  // unzrp writes only into folders that exist.
  const fs::path byUnzrp = root.Path() / "by-unzrp";
  fs::create_directories(byUnzrp / "SND" / "DEEP");
  RunOptions dialogs;
  dialogs.input = pack + "\n" + byUnzrp.string() + "\n";
  const RunResult unzrp = RunProgram(dialogs);
  EXPECT_EQ(unzrp.status, 0);
  EXPECT_EQ(FilesIn(byUnzrp), FilesIn(src));

  const fs::path byZrp = root.Path() / "by-zrp";
  fs::create_directory(byZrp);
  // byZrp starts out empty, so --mkdirs has to make SND and SND\DEEP, which unzrp found ready.
  const RunResult extract = Zrp({"extract", "--mkdirs", "-C", byZrp.string(), pack});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(FilesIn(byZrp), FilesIn(src));
  EXPECT_FALSE(fs::exists(byZrp / "EMPTY-FOLDER"));

  // Named one by one, from the folder above, the same files give the same bytes but for the
  // names, which are relative to DIR.
  const RunResult again =
      Zrp({"create", "again.zrp", "src/CAF\xC3\x89.TXT", "src/EMPTY", "src/README.TXT", "src/SND"},
          StartedIn(root.Path()));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Zrp({"list", root / "again.zrp"}).out,
            "0     19  src\\CAF\xC3\x89.TXT\n"
            "1      0  src\\EMPTY\n"
            "2      6  src\\README.TXT\n"
            "3   4097  src\\SND\\DEEP\\X.BIN\n"
            "4  10000  src\\SND\\RAIN.RAW\n"
            "5 entries, 14122 bytes\n");
}

// Each case fills a fresh src through `make`, then runs create from the folder above, where
// OLD.zrp already holds a pack. The message is compared whole, so a second complaint or another
// spelling of the path fails the case. The old pack must keep its bytes, and OLD.zrp and src must
// be all the folder holds, so a temporary file left behind shows too. A case that gives no `dir`
// or `status` uses -C src and expects 2.
TEST(ZrpCreate, RefusesWithoutTouchingThePack) {
  const struct {
    const char* what;
    std::function<void(const fs::path& src)> make;
    std::vector<std::string> paths;
    std::string err;          // after "zrp: "
    std::string dir = "src";  // -C
    int status = 2;           // 3 where the system could not tell what is there
  } cases[] = {
      {"129 files",
       [](const fs::path& src) {
         // One file past the limit; they are empty, so their number alone is the reason to refuse
         // them.
         for (int i = 0; i < 129; ++i) WriteFile(src / std::to_string(i), "");
       },
       {"."},
       "OLD.zrp: the inputs are more than the 128 files a pack holds"},
      {"a name of 65 bytes",
       [](const fs::path& src) { WriteFile(src / std::string(65, 'N'), ""); },
       {"."},
       "src/" + std::string(65, 'N') + ": its name takes 65 bytes, more than the 64 a pack stores"},
      {"a name of 64 bytes in a folder",
       [](const fs::path& src) {
         // The file's own name of 63 bytes would fit, but the limit is on the whole stored name,
         // and "D\" adds two bytes to make 65.
         fs::create_directory(src / "D");
         WriteFile(src / "D" / std::string(63, 'N'), "");
       },
       {"."},
       "src/D/" + std::string(63, 'N') +
           ": its name takes 65 bytes, more than the 64 a pack stores"},
      {"a character outside ISO 8859-1",
       [](const fs::path& src) { WriteFile(src / PathFromUtf8("\xE2\x82\xAC.TXT"), ""); },
       {"."},
       "src/\xE2\x82\xAC.TXT: its name holds a character outside ISO 8859-1"},
      {"a name that is not UTF-8",
       [](const fs::path& src) { WriteFile(src / "CAF\xC9.TXT", ""); },
       {"."},
       // shown with the byte that is not UTF-8 escaped
       R"(src/CAF\xc9.TXT: its name is not valid UTF-8)"},
      {"a backslash in a name",
       [](const fs::path& src) { WriteFile(src / "A\\B", ""); },
       {"."},
       "src/A\\B: holds a backslash, which a pack reads as a folder separator"},
      {"2 GiB",
       [](const fs::path& src) {
         // resize_file needs a file that exists, so the left side of the comma makes it first. 1LL
         // << 31 is 2147483648, one byte more than the largest size a pack takes; the LL keeps the
         // shift out of the range of a 32-bit int.
         fs::resize_file((WriteFile(src / "BIG", ""), src / "BIG"), 1LL << 31);
       },
       {"BIG"},
       "src/BIG: is 2147483648 bytes; a pack stores files of less than 2 GiB"},
      {"a FIFO",
       [](const fs::path& src) { ::mkfifo((src / "FIFO").c_str(), 0600); },
       {"."},
       "src/FIFO: is neither a regular file nor a folder"},
      {"a link to a device",
       [](const fs::path& src) { fs::create_symlink("/dev/null", src / "NULL"); },
       {"NULL"},
       "src/NULL: is neither a regular file nor a folder"},
      {"a link loop",
       [](const fs::path& src) {
         // UP leads from D back to src, so a walk that starts at D goes on to D/UP, which is src,
         // and then to D/UP/D, which is D again. It must stop there, or it would go round through
         // UP again and again.
         fs::create_directory(src / "D");
         fs::create_directory_symlink("..", src / "D" / "UP");
       },
       {"D"},
       "src/D/UP/D: is a folder reached twice, through a link (it is also src/D)"},
      {"a link to nothing",
       [](const fs::path& src) { fs::create_symlink("nosuch", src / "GONE"); },
       {"."},
       "src/GONE: No such file or directory",
       "src",
       3},
      {"outside DIR",
       [](const fs::path& src) { WriteFile(src / "A", ""); },
       {"../OLD.zrp"},
       "../OLD.zrp: is outside src"},
      // A link, not another name: a pack with other names is refused before its inputs.
      {"the pack itself",
       [](const fs::path& src) { fs::create_symlink("../OLD.zrp", src / "LINKED"); },
       {"LINKED"},
       "src/LINKED: is the pack being written"},
      {"a name given twice",
       [](const fs::path& src) { WriteFile(src / "A", ""); },
       {"A", "./A"},
       "src/A: is given twice (also as src/A)"},
      {"the same name composed and decomposed",
       [](const fs::path& src) {
         // The first name has U+00C9, the second E and then U+0301: two files on disk, but both
         // would be stored as CAF and the byte C9. The message calls the decomposed one the
         // earlier, as "E" (0x45) sorts before the byte C3.
         WriteFile(src / "CAF\xC3\x89", "");
         WriteFile(src / "CAFE\xCC\x81", "");
       },
       {"."},
       "src/CAF\xC3\x89: is given twice (also as src/CAFE\xCC\x81)"},
      {"DIR a file, and PATH DIR itself",
       [](const fs::path& src) { WriteFile(src / "F", ""); },
       {"."},
       "src/F: is DIR itself, a file: its name would be empty",
       "src/F"},
      {"a file named with a trailing separator",
       [](const fs::path& src) { WriteFile(src / "F", ""); },
       {"F/"},
       "src/F/: is not a folder"},
      {"a file named as its own folder's \".\"",
       [](const fs::path& src) { WriteFile(src / "F", ""); },
       {"F/."},
       "src/F/.: is not a folder"},
      {"an empty PATH",
       [](const fs::path& src) { WriteFile(src / "F", ""); },
       {""},
       "\"\": an empty PATH names no file"},
  };
  for (const auto& c : cases) {
    TempFolder root;
    const fs::path src = root.Path() / "src";
    fs::create_directory(src);
    const std::string old = PackBuilder{}.Add("OLD", "earlier pack").Bytes();
    WriteFile(root.Path() / "OLD.zrp", old);
    c.make(src);
    std::vector<std::string> arguments = {"create", "-C", c.dir, "OLD.zrp"};
    arguments.insert(arguments.end(), c.paths.begin(), c.paths.end());
    const RunResult run = Zrp(arguments, StartedIn(root.Path()));
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, "zrp: " + c.err + "\n") << c.what;
    EXPECT_EQ(ReadFile(root.Path() / "OLD.zrp"), old) << c.what;
    EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"OLD.zrp", "src"})) << c.what;
  }
}

// A name a system keeps decomposed (E, then U+0301) is stored as the one ISO 8859-1 letter,
// whether a folder walk finds it or a PATH names it.
TEST(ZrpCreate, StoresNamesComposed) {
  TempFolder root;
  const fs::path src = root.Path() / "src";
  fs::create_directories(src / "D");
  WriteFile(src / "D" / "CAFE\xCC\x81.TXT", "walked");
  WriteFile(src / "A\xCC\x8A\xE2\x84\xAB", "named");  // A and a ring; the Angstrom sign
  const std::string pack = root / "made.zrp";
  const RunResult run = Zrp({"create", "-C", src.string(), pack, "D", "A\xCC\x8A\xE2\x84\xAB"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadFile(pack);
  // The first name is looked for at byte 514 and the second 64 bytes on, each followed by zeros;
  // the explicit lengths keep those zeros in the expected strings. D comes before A, so PATHs keep
  // the order they are given in. The second name is two C5 bytes, since A with U+030A and the
  // Angstrom sign U+212B both compose to U+00C5.
  EXPECT_EQ(bytes.substr(514, 12), std::string("D\\CAF\xC9.TXT\0\0", 12));
  EXPECT_EQ(bytes.substr(514 + 64, 3), std::string("\xC5\xC5\0", 3));
}

// A pack written into a folder it is made of is left out of that folder the next time, with a
// note, as the one file a folder walk cannot mean.
TEST(ZrpCreate, LeavesThePackOutOfAFolderItIsIn) {
  TempFolder root;
  WriteFile(root.Path() / "A", "a");
  // The first run finds no SELF.zrp in the folder and has nothing to note; the second finds the
  // pack the first one made. Both must give a pack of A alone.
  for (const char* note : {"", "zrp: SELF.zrp: left out: it is the pack being written\n"}) {
    const RunResult run = Zrp({"create", "SELF.zrp", "."}, StartedIn(root.Path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note);
    EXPECT_EQ(Zrp({"list", root / "SELF.zrp"}).out, "0  1  A\n1 entry, 1 byte\n");
  }
}

TEST(ZrpCreate, FailedWriteLeavesTheEarlierPackAndNoTemporaryFile) {
  TempFolder root;
  fs::create_directory(root.Path() / "src");
  WriteFile(root.Path() / "src" / "BIG", Content(200000, 1));
  const std::string old = "an earlier pack";
  WriteFile(root.Path() / "OLD.zrp", old);
  RunOptions options = StartedIn(root.Path());
  // Half the size of BIG, so the new pack cannot be finished. The limit is an option of the run,
  // and the test has already written BIG in full.
  options.fileSizeLimit = 100000;
  const RunResult run = Zrp({"create", "OLD.zrp", "src"}, options);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "zrp: OLD.zrp: File too large\n");
  EXPECT_EQ(ReadFile(root.Path() / "OLD.zrp"), old);
  EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"OLD.zrp", "src"}));
}

// Root may read any file, so as root zrp runs as an ordinary user who owns the folders and
// cannot read one input.
TEST(ZrpCreate, UnreadableInputLeavesTheEarlierPackAndNoTemporaryFile) {
  TempFolder root;
  const fs::path src = root.Path() / "src";
  fs::create_directory(src);
  WriteFile(src / "A", "readable");
  WriteFile(src / "SECRET", "unreadable");
  const std::string old = "an earlier pack";
  WriteFile(root.Path() / "OLD.zrp", old);
  RunOptions options = StartedIn(root.Path());
  if (::geteuid() == 0) {
    const User nobody = LookUpUser("nobody");
    // The ordinary user must own the folder the pack goes into; otherwise the run could fail there
    // instead of at the input. SECRET is not in the list and stays root's.
    for (const fs::path& path : {root.Path(), src, src / "A", root.Path() / "OLD.zrp"}) {
      ASSERT_EQ(::chown(path.c_str(), nobody.uid, nobody.gid), 0) << path;
    }
    options.user = "nobody";
  }
  // Takes the right to read from the owner as well, so the run is also refused when the tests run
  // as an ordinary user and SECRET is that user's own file.
  fs::permissions(src / "SECRET", fs::perms::none);
  const RunResult run = Zrp({"create", "OLD.zrp", "src"}, options);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "zrp: src/SECRET: Permission denied\n");
  EXPECT_EQ(ReadFile(root.Path() / "OLD.zrp"), old);
  EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"OLD.zrp", "src"}));
}

}  // namespace
}  // namespace unzrp::testing
