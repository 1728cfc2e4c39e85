// The Windows file layer on a real file system: wide paths, either slash, and the pack kept
// safe from every name that leads to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "pack/pack_header.h"
#include "platform/file_stream.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes, std::optional<FileId> keep = {}) {
  const auto file = OpenForWriting(path, keep);
  ASSERT_NE(file, nullptr) << path;
  file->WriteBytes(reinterpret_cast<const std::byte*>(bytes.data()),
                   static_cast<std::int64_t>(bytes.size()));
  file->Close();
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
    Write(Utf8(root.Path()) + "/" + name, name);
    EXPECT_EQ(ReadFile(root.Path() / expected), name) << first;
    const auto back = OpenForReading(Utf8(root.Path()) + "/" + name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ReadWhole(*back), name);
  }
  const std::string greek = "\xCE\xA9-\xE6\x97\xA5.BIN";  // UTF-8 text that no pack name holds
  Write(Utf8(root.Path()) + "/" + greek, "wide");
  EXPECT_EQ(ReadFile(root.Path() / L"\u03A9-\u65E5.BIN"), "wide");
}

TEST(WindowsFiles, BackslashesAndSlashesBothSeparate) {
  TempFolder root;
  fs::create_directory(root.Path() / "SUB");
  std::string backslashed = Utf8(root.Path());
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  Write(backslashed + "\\SUB/A.TXT", "mixed");
  Write(Utf8(root.Path()) + "/SUB\\B.TXT", "mixed too");
  EXPECT_EQ(FilesIn(root.Path()), (std::map<std::string, std::string>{{"SUB/A.TXT", "mixed"},
                                                                      {"SUB/B.TXT", "mixed too"}}));
}

TEST(WindowsFiles, WritingCutsAnExistingFile) {
  TempFolder root;
  const std::string path = Utf8(root.Path() / "OLD");
  WriteFile(root.Path() / "OLD", "what was there before, and longer");
  Write(path, "new");
  EXPECT_EQ(ReadFile(root.Path() / "OLD"), "new");
}

// A read-only file is one too on Windows, but not under Wine run as root (as CI does), so it is
// not among these.
TEST(WindowsFiles, WhatCannotBeOpenedGivesNone) {
  TempFolder root;
  fs::create_directory(root.Path() / "FOLDER");
  const std::string folder = Utf8(root.Path());
  for (const char* name : {"FOLDER", "NOSUCH/FILE", "A?B", "A*B", "A<B", "A|B", "A\"x", ""}) {
    EXPECT_EQ(OpenForWriting(folder + "/" + name, std::nullopt), nullptr) << name;
  }
  for (const char* name : {"FOLDER", "NOSUCH"}) {
    EXPECT_EQ(OpenForReading(folder + "/" + name), nullptr) << name;
  }
  EXPECT_EQ(FilesIn(root.Path()), (std::map<std::string, std::string>{}));
}

// Windows reaches one file by many names: another case, a trailing dot or space, a hard link.
// Opening the pack for writing under any of them would cut it while it is read.
TEST(WindowsFiles, NeverOpensThePackForWritingUnderAnyName) {
  TempFolder root;
  const std::string folder = Utf8(root.Path());
  WriteFile(root.Path() / "pack.zrp", "the pack");
  fs::create_hard_link(root.Path() / "pack.zrp", root.Path() / "LINK");
  const auto pack = OpenForReading(folder + "/pack.zrp");
  ASSERT_NE(pack, nullptr);
  for (const char* name : {"pack.zrp", "PACK.ZRP", "pack.zrp.", "pack.zrp ", "LINK"}) {
    EXPECT_EQ(OpenForWriting(folder + "\\" + name, pack->Id()), nullptr) << name;
  }
  EXPECT_EQ(ReadFile(root.Path() / "pack.zrp"), "the pack");
  Write(folder + "/OTHER", "another file", pack->Id());
  EXPECT_EQ(ReadWhole(*pack), "the pack");
}

}  // namespace
}  // namespace unzrp::testing
