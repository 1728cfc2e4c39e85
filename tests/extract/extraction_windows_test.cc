// The run's writing of entries on Windows, into a real folder: the names that the file system
// would take out of the folder, or into another file's stream, are never written.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "extract/extract_entries.h"
#include "platform/files/output_folder.h"
#include "tests/long_files_windows.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

bool RunsUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

Files Extract(const PackBuilder& builder, const fs::path& root, const fs::path& out,
              const ExtractionOptions& options = {}) {
  const std::string packPath = Utf8(root / "test.zrp");
  builder.WriteTo(packPath);
  const auto pack = OpenForReading(packPath).file;
  const PackHeader header = ReadPackHeader(*pack);
  EXPECT_TRUE(HeaderIsConsistent(header));
  const auto folder = OpenOutputFolder(Utf8(out)).folder;
  EXPECT_NE(folder, nullptr);
  if (folder) ExtractEntries(*pack, header, *folder, pack->Id(), options);
  return FilesIn(root);
}

TEST(WindowsExtraction, WritesLatin1NamesAndSubfolders) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out / "SND");
  PackBuilder pack;
  pack.Add("CAF\xC9.TXT", "latin-1 name").Add("SND\\RAIN.RAW", Content(5000, 1));
  const Files files = Extract(pack, root.Path(), out);
  EXPECT_EQ(files, (Files{{"out/CAF\xC3\x89.TXT", "latin-1 name"},
                          {"out/SND/RAIN.RAW", Content(5000, 1)},
                          {"test.zrp", pack.Bytes()}}));
  EXPECT_TRUE(fs::exists(out / L"CAF\u00C9.TXT"));
}

TEST(WindowsExtraction, SkipsNamesThatLeaveTheFolderAndPassesTheirBytesOver) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out / "SUB");
  PackBuilder pack;
  pack.Add("..\\ESCAPED", "parent")
      .Add(".. \\ESCAPED", "parent, once the space is dropped")
      .Add("...\\ESCAPED", "parent, once the dot is dropped")
      .Add("SUB\\. .\\..\\ESCAPED", "dots and spaces")
      .Add("C:ESCAPED", "the drive's working folder")
      .Add("KEPT", "its own bytes")
      .Add("KEPT:HIDDEN", "a stream of another file")
      .Add("SUB\\LAST", "last");
  EXPECT_EQ(
      Extract(pack, root.Path(), out),
      (Files{{"out/KEPT", "its own bytes"}, {"out/SUB/LAST", "last"}, {"test.zrp", pack.Bytes()}}));
}

// A name that ends in a separator, or whose last component is ".", names a folder: nothing is
// made for it, and the next entry still gets its own bytes.
TEST(WindowsExtraction, SkipsNamesThatNameAFolder) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out);
  PackBuilder pack;
  Files expected{{"test.zrp", ""}};
  for (const std::string name : {"A/", "B\\", "C\\.", "D/./", "E//", "q/r/"}) {
    const std::string after = "AFTER-" + name.substr(0, 1);
    pack.Add(name, "bytes of " + name).Add(after, "bytes of " + after);
    expected["out/" + after] = "bytes of " + after;
  }
  expected["test.zrp"] = pack.Bytes();
  EXPECT_EQ(Extract(pack, root.Path(), out), expected);
  EXPECT_FALSE(fs::exists(out / "q"));
}

// A file with another name (a hard link) may be that name's outside the folder, and a read-only
// file is read-only: both are left as they are, and their entries skipped.
TEST(WindowsExtraction, LeavesHardLinkedAndReadOnlyFilesAsTheyAre) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out);
  WriteFile(root.Path() / "secret.txt", "secret");
  ASSERT_NE(::CreateHardLinkW((out / "README.TXT").c_str(), (root.Path() / "secret.txt").c_str(),
                              nullptr),
            0);
  WriteFile(out / "LOCKED", "locked");
  ASSERT_NE(::SetFileAttributesW((out / "LOCKED").c_str(), FILE_ATTRIBUTE_READONLY), 0);
  PackBuilder pack;
  pack.Add("README.TXT", "from the pack").Add("LOCKED", "overwrite?").Add("NEXT", "next");
  const Files files = Extract(pack, root.Path(), out);
  ::SetFileAttributesW((out / "LOCKED").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(files, (Files{{"secret.txt", "secret"},
                          {"out/README.TXT", "secret"},
                          {"out/LOCKED", "locked"},
                          {"out/NEXT", "next"},
                          {"test.zrp", pack.Bytes()}}));
}

// A device name opens the device, not a file, or (on Windows 11, and in the long form of a path)
// a file that other programs cannot open: none is ever opened, and each one's bytes are passed
// over.
// Windows would make such a folder, which other programs can then neither open nor delete: the
// entry is refused whether the folder exists or would be made, and check refuses it too.
TEST(WindowsExtraction, SkipsFoldersWhoseNamesEndInADotOrASpace) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out / "SND");
  PackBuilder pack;
  pack.Add("SP \\A.TXT", "a space").Add("SND.\\B.TXT", "a dot").Add("SND\\C. \\D", "both");
  pack.Add("SND\\KEPT.TXT.", "the last one loses them");
  for (const bool makeFolders : {false, true}) {
    EXPECT_EQ(Extract(pack, root.Path(), out, {.makeFolders = makeFolders}),
              (Files{{"out/SND/KEPT.TXT", "the last one loses them"}, {"test.zrp", pack.Bytes()}}));
  }
}

// A file extracted from a pack that came from the internet is marked as the pack is.
TEST(WindowsExtraction, FilesCarryThePacksZone) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out);
  PackBuilder pack;
  pack.Add("A.TXT", "marked");
  const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\n";
  const std::string packPath = Utf8(root.Path() / "test.zrp");
  pack.WriteTo(packPath);
  WriteFile(fs::path(root.Path() / "test.zrp").wstring().append(L":Zone.Identifier"), mark);
  const auto opened = OpenForReading(packPath).file;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->ZoneMark(), mark);
  const PackHeader header = ReadPackHeader(*opened);
  const auto folder = OpenOutputFolder(Utf8(out)).folder;
  ASSERT_NE(folder, nullptr);
  ExtractEntries(*opened, header, *folder, opened->Id(), {.zoneMark = opened->ZoneMark()});
  EXPECT_EQ(ReadFile(out / "A.TXT"), "marked");
  // Wine keeps no streams: what it shows as one is a file of its own beside the file, which can
  // be reached by path but not opened through the file's handle, as the mark is written.
  if (RunsUnderWine()) return;
  EXPECT_EQ(ReadFile(fs::path(out / "A.TXT").wstring().append(L":Zone.Identifier")), mark);
}

TEST(WindowsExtraction, SkipsDeviceNames) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out / "SND");
  PackBuilder pack;
  pack.Add("NUL", "to nowhere")
      .Add("CON", "to the console")
      .Add("AUX", Content(5000, 1))
      .Add("COM1", "to a serial port")
      .Add("COM\xB9", "a superscript one")
      .Add("LPT\xB2.TXT", "a superscript two")
      .Add("aux.dat", "with an extension")
      .Add("CON .TXT", "with a space")
      .Add("SND\\PRN", "in a subfolder")
      .Add("KEPT", "its own bytes")
      .Add("CONSOLE", "no device");
  EXPECT_EQ(Extract(pack, root.Path(), out), (Files{{"out/KEPT", "its own bytes"},
                                                    {"out/CONSOLE", "no device"},
                                                    {"test.zrp", pack.Bytes()}}));
}

// The folder near the limit of a short path; the entries take each file past it.
TEST(WindowsExtraction, WritesEveryEntryPastTheShortPathLimit) {
  TempFolder root;
  const std::size_t rootLength = Utf8(root.Path()).size();
  ASSERT_LT(rootLength, 200U);
  const fs::path out = root.Path() / std::string(250 - rootLength - 1, 'F');
  fs::create_directories(out / "SND");
  ASSERT_EQ(Utf8(out).size(), 250U);
  PackBuilder pack;
  const std::string longName(64, 'N');  // as long as a stored name may be
  const std::string inSubfolder = "SND\\" + std::string(60, 'N');
  pack.Add("A.TXT", "256 characters").Add(longName, Content(5000, 1)).Add(inSubfolder, "both");
  Extract(pack, root.Path(), out);
  EXPECT_EQ(LongFilesIn(out), (Files{{"A.TXT", "256 characters"},
                                     {longName, Content(5000, 1)},
                                     {"SND/" + std::string(60, 'N'), "both"}}));
}

// The failure ends the process; what was handed to the file before it reaches the disk.
TEST(WindowsExtraction, PackEndingInsideAnEntryKeepsTheWholeChunksBeforeIt) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directory(out);
  PackBuilder builder;
  builder.Add("E0", Content(10, 0)).Add("E1", Content(9000, 1)).Add("E2", "never");
  const std::string packPath = Utf8(root.Path() / "cut.zrp");
  WriteFile(root.Path() / "cut.zrp", builder.Bytes().substr(0, 9478 + 10 + 8200));
  const auto pack = OpenForReading(packPath).file;
  const PackHeader header = ReadPackHeader(*pack);
  const auto folder = OpenOutputFolder(Utf8(out)).folder;
  ASSERT_NE(folder, nullptr);
  try {
    ExtractEntries(*pack, header, *folder, pack->Id());
    FAIL() << "no failure";
  } catch (const StreamError& failure) {
    EXPECT_STREQ(failure.what(), "Error reading from stream");
  }
  EXPECT_EQ(FilesIn(out),
            (Files{{"E0", Content(10, 0)}, {"E1", Content(9000, 1).substr(0, 8192)}}));
}

}  // namespace
}  // namespace unzrp::testing
