// The Windows file layer on a real file system: wide paths of any length, either slash, the
// names Windows refuses or rewrites, and the pack kept safe from every name that leads to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "pack/pack_header.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_stream.h"
#include "platform/files/output_folder.h"
#include "tests/long_files_windows.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

OpenedFile OpenBeneath(const std::string& folder, const std::string& path,
                       const WriteRules& rules = {}) {
  const auto opened = OpenOutputFolder(folder).folder;
  if (!opened) return {nullptr, "no folder"};
  return opened->OpenForWriting(path, rules);
}

void Write(const std::string& folder, const std::string& path, const std::string& bytes,
           const WriteRules& rules = {}) {
  const OpenedFile opened = OpenBeneath(folder, path, rules);
  ASSERT_NE(opened.file, nullptr) << folder << " / " << path << ": " << opened.reason;
  opened.file->WriteBytes(reinterpret_cast<const std::byte*>(bytes.data()),
                          static_cast<std::int64_t>(bytes.size()));
  opened.file->Close();
}

std::string ReadWhole(InputStream& stream) {
  std::string bytes;
  std::array<std::byte, 1000> buffer{};
  while (const std::size_t got = stream.ReadSome(buffer.data(), buffer.size())) {
    bytes.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  return bytes;
}

// Every byte of a stored name becomes the UTF-16 code unit of the same value, beyond the
// system's code page too.
TEST(WindowsFiles, StoredNamesBecomeTheSameCodeUnits) {
  TempFolder root;
  for (unsigned first = 0x80; first <= 0xFF; first += 32) {
    std::string field;
    std::wstring expected;
    for (unsigned b = first; b < first + 32; ++b) {
      field.push_back(static_cast<char>(b));
      expected.push_back(static_cast<wchar_t>(b));
    }
    const std::string name = DecodeName(std::as_bytes(std::span(field)));
    Write(Utf8(root.Path()), name, name);
    EXPECT_EQ(ReadFile(root.Path() / expected), name) << first;
    const auto back = OpenForReading(Utf8(root.Path()) + "/" + name).file;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ReadWhole(*back), name);
  }
  const std::string greek = "\xCE\xA9-\xE6\x97\xA5.BIN";  // UTF-8 text that no pack name holds
  Write(Utf8(root.Path()), greek, "wide");
  EXPECT_EQ(ReadFile(root.Path() / L"\u03A9-\u65E5.BIN"), "wide");
}

TEST(WindowsFiles, BackslashesAndSlashesBothSeparate) {
  TempFolder root;
  fs::create_directory(root.Path() / "SUB");
  std::string backslashed = Utf8(root.Path());
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  Write(backslashed, "SUB/A.TXT", "mixed");
  Write(Utf8(root.Path()) + "/", "SUB\\B.TXT", "mixed too");
  Write(backslashed + "\\SUB\\", "/C.TXT", "leading and trailing");
  EXPECT_EQ(FilesIn(root.Path()),
            (std::map<std::string, std::string>{{"SUB/A.TXT", "mixed"},
                                                {"SUB/B.TXT", "mixed too"},
                                                {"SUB/C.TXT", "leading and trailing"}}));
}

TEST(WindowsFiles, WritingCutsAnExistingFile) {
  TempFolder root;
  WriteFile(root.Path() / "OLD", "what was there before, and longer");
  Write(Utf8(root.Path()), "OLD", "new");
  EXPECT_EQ(ReadFile(root.Path() / "OLD"), "new");
}

// Each refused by its rule before anything is opened, or by the system with its own words. A
// read-only file is one too on Windows, but not under Wine run as root (as CI does).
TEST(WindowsFiles, WhatCannotBeOpenedGivesNoneAndWhy) {
  TempFolder root;
  fs::create_directory(root.Path() / "FOLDER");
  const std::string folder = Utf8(root.Path());
  const std::string device = "names a device";
  const std::string out = "leads out of the folder";
  const struct {
    const char* path;
    std::string reason;  // empty: the system's words, whichever they are
  } cases[] = {
      {"FOLDER", ""},
      {"NOSUCH/FILE", ""},
      {"", "names a folder, not a file"},
      {"/", "names a folder, not a file"},
      {"./.", "names a folder, not a file"},
      {"FOLDER/", "names a folder, not a file"},
      {"A?B", ""},
      {"A*B", ""},
      {"A<B", ""},
      {"A>B", ""},
      {"A|B", ""},
      {"A\"x", ""},
      {"A\tB", ""},
      {"..", out},
      {"FOLDER/../A", out},
      {"...", out},
      {".. ", out},
      {"C:A", out},
      {"A:B", out},
      // Under Wine AUX and COM1 would open a serial port, COM\u00B9 and LPT\u00B2.TXT would
      // be files: the rule refuses them all first.
      {"AUX", device},
      {"COM1", device},
      {"com1.txt", device},
      {"CON", device},
      {"NUL", device},
      {"nul.tar.gz", device},
      {"PRN. .", device},
      {"AUX .DAT", device},
      {"CONIN$", device},
      {"CONOUT$", device},
      {"COM0", device},
      {"LPT9.LOG", device},
      {"COM\xC2\xB9", device},
      {"LPT\xC2\xB2.TXT", device},
      {"lpt\xC2\xB3", device},
      {"FOLDER/CON/A", device},
  };
  for (const auto& c : cases) {
    for (const bool makeFolders : {false, true}) {
      const OpenedFile opened =
          OpenBeneath(folder, c.path, {.keep = std::nullopt, .makeFolders = makeFolders});
      if (c.reason.empty() && makeFolders && std::string_view(c.path) == "NOSUCH/FILE") {
        EXPECT_NE(opened.file, nullptr) << c.path;  // made by the rule that asks for it
        continue;
      }
      EXPECT_EQ(opened.file, nullptr) << c.path;
      EXPECT_FALSE(opened.reason.empty()) << c.path;
      if (!c.reason.empty()) {
        EXPECT_EQ(opened.reason, c.reason) << c.path;
      }
    }
  }
  for (const char* name : {"FOLDER", "NOSUCH", "AUX", "COM1"}) {
    EXPECT_EQ(OpenForReading(folder + "/" + name).file, nullptr) << name;
  }
  EXPECT_EQ(FilesIn(root.Path()), (std::map<std::string, std::string>{{"NOSUCH/FILE", ""}}));
}

// Windows drops the dots and spaces that end a name, and one dot at the end of a folder's name;
// the long form of a path drops none, so the program does, and a long path gives the same
// files as a short one.
TEST(WindowsFiles, NamesAreRewrittenAsWindowsRewritesThem) {
  TempFolder root;
  const std::string longName(120, 'F');  // two of them put every file here past 260 characters
  for (const fs::path& folder : {root.Path() / "short", root.Path() / longName / longName}) {
    fs::create_directories(folder / "SUB");
    const std::string at = Utf8(folder);
    Write(at, "A.TXT.", "dot");
    Write(at, "B.TXT ", "space");
    Write(at, "C.TXT. . ", "dots and spaces");
    Write(at, "SUB./D.TXT", "the folder's dot");
    Write(at, "e.txt", "first spelling");
    Write(at, "E.TXT", "the later bytes under the first spelling");
    EXPECT_EQ(LongFilesIn(folder), (std::map<std::string, std::string>{
                                       {"A.TXT", "dot"},
                                       {"B.TXT", "space"},
                                       {"C.TXT", "dots and spaces"},
                                       {"SUB/D.TXT", "the folder's dot"},
                                       {"e.txt", "the later bytes under the first spelling"}}))
        << at.size();
  }
}

// A path of any length, the folder's and the pack's too, up to where every component is as
// long as a name may be.
TEST(WindowsFiles, PathsOfAnyLength) {
  TempFolder root;
  const std::string longName(250, 'L');
  fs::path folder = root.Path();
  for (int depth = 0; depth < 4; ++depth) folder /= longName;
  fs::create_directories(folder / "SND");
  const std::string at = Utf8(folder);
  ASSERT_GT(at.size(), 1000U);
  Write(at, "A.TXT", "beyond 260");
  Write(at, "SND\\" + std::string(64, 'N'), "in a subfolder");
  Write(at + "/", std::string(250, 'M') + "/" + std::string(250, 'M'), "in folders it made",
        {.keep = std::nullopt, .makeFolders = true});
  EXPECT_EQ(ReadFile(folder / "A.TXT"), "beyond 260");
  EXPECT_EQ(ReadFile(folder / "SND" / std::string(64, 'N')), "in a subfolder");
  EXPECT_EQ(ReadFile(folder / std::string(250, 'M') / std::string(250, 'M')), "in folders it made");
  const auto pack = OpenForReading(at + "/A.TXT").file;
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(ReadWhole(*pack), "beyond 260");
}

// A folder or a pack named relative to the working folder is found from it, as Windows finds it.
TEST(WindowsFiles, RelativePathsAreTakenFromTheWorkingFolder) {
  TempFolder root;
  fs::create_directory(root.Path() / "out");
  const fs::path before = fs::current_path();
  fs::current_path(root.Path());
  Write("out", "A.TXT", "relative");
  Write(".\\out\\", "B.TXT", "relative too");
  const auto back = OpenForReading("out/A.TXT").file;
  fs::current_path(before);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ReadWhole(*back), "relative");
  EXPECT_EQ(FilesIn(root.Path()), (std::map<std::string, std::string>{
                                      {"out/A.TXT", "relative"}, {"out/B.TXT", "relative too"}}));
}

// Missing folders are made only when asked for, and only beneath the folder.
TEST(WindowsFiles, MakesMissingFoldersBeneathTheFolderOnly) {
  TempFolder root;
  fs::create_directory(root.Path() / "out");
  WriteFile(root.Path() / "out" / "FILE", "a file");
  const std::string out = Utf8(root.Path() / "out");
  EXPECT_EQ(OpenBeneath(out, "NEW/SUB/A").file, nullptr);
  EXPECT_FALSE(fs::exists(root.Path() / "out" / "NEW"));
  Write(out, "NEW/SUB/A", "made", {.keep = std::nullopt, .makeFolders = true});
  Write(out, "NEW/SUB./B", "made once", {.keep = std::nullopt, .makeFolders = true});
  for (const char* path : {"../NEW/A", "NEW/../../A", "FILE/A", "NEW/NUL/A", "NEW/A:B/C"}) {
    EXPECT_EQ(OpenBeneath(out, path, {.keep = std::nullopt, .makeFolders = true}).file, nullptr)
        << path;
  }
  EXPECT_EQ(
      FilesIn(root.Path()),
      (std::map<std::string, std::string>{
          {"out/FILE", "a file"}, {"out/NEW/SUB/A", "made"}, {"out/NEW/SUB/B", "made once"}}));
  EXPECT_EQ(OpenOutputFolder(Utf8(root.Path() / "out" / "FILE")).folder, nullptr);
  EXPECT_EQ(OpenOutputFolder(Utf8(root.Path() / "none")).folder, nullptr);
}

// Windows reaches one file by many names: another case, a trailing dot or space, a hard link.
// Opening the pack for writing under any of them would cut it while it is read.
TEST(WindowsFiles, NeverOpensThePackForWritingUnderAnyName) {
  TempFolder root;
  const std::string folder = Utf8(root.Path());
  WriteFile(root.Path() / "pack.zrp", "the pack");
  fs::create_hard_link(root.Path() / "pack.zrp", root.Path() / "LINK");
  const auto pack = OpenForReading(folder + "/pack.zrp").file;
  ASSERT_NE(pack, nullptr);
  for (const char* name : {"pack.zrp", "PACK.ZRP", "pack.zrp.", "pack.zrp ", "LINK", "./LINK"}) {
    const OpenedFile opened = OpenBeneath(folder, name, {.keep = pack->Id()});
    EXPECT_EQ(opened.file, nullptr) << name;
    EXPECT_EQ(opened.reason, "is the pack being read") << name;
  }
  EXPECT_EQ(ReadFile(root.Path() / "pack.zrp"), "the pack");
  Write(folder, "OTHER", "another file", {.keep = pack->Id()});
  EXPECT_EQ(ReadWhole(*pack), "the pack");
}

// zrp tells the pack's size from what its path leads to, and finds the pack among the files it
// packs, by comparing ids made by two units: they must name one file alike, under every name.
TEST(WindowsFiles, ExaminedFileHasTheOpenPacksId) {
  TempFolder root;
  const std::string folder = Utf8(root.Path());
  WriteFile(root.Path() / "pack.zrp", "the pack");
  WriteFile(root.Path() / "OTHER", "another file");
  fs::create_hard_link(root.Path() / "pack.zrp", root.Path() / "LINK");
  const auto pack = OpenForReading(folder + "/pack.zrp").file;
  ASSERT_NE(pack, nullptr);
  for (const char* name : {"pack.zrp", "LINK"}) {
    const auto facts = ExamineFile(folder + "/" + name).facts;
    ASSERT_TRUE(facts) << name;
    EXPECT_EQ(facts->id, pack->Id()) << name;
  }
  const auto other = ExamineFile(folder + "/OTHER").facts;
  ASSERT_TRUE(other);
  EXPECT_NE(other->id, pack->Id());
}

}  // namespace
}  // namespace unzrp::testing
