// The PATHs of zrp create and update on Windows, where cmd leaves * and ? to the program: what
// a pattern stands for in a real folder, relative to DIR or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/folder_names.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

TEST(WindowsWildcards, PatternsStandForTheNamesTheyMatch) {
  TempFolder root;
  fs::create_directories(root.Path() / "SUB");
  for (const char* name : {"A.TXT", "b.txt", "C.BIN", "[1].TXT", "notes.txtx", "SUB/D.TXT"}) {
    WriteFile(root.Path() / name, name);
  }
  const std::string base = Utf8(root.Path());
  const std::string absolute = Utf8(root.Path() / "SUB") + "\\";
  const struct {
    std::string path;
    Paths paths;
  } cases[] = {
      {"*.TXT", {"A.TXT", "[1].TXT", "b.txt"}},  // case-blind, in byte order, long names only
      {"?.txt", {"A.TXT", "b.txt"}},
      {"SUB\\*", {"SUB\\D.TXT"}},
      {"SUB/*.txt", {"SUB/D.TXT"}},
      {absolute + "*.TXT", {absolute + "D.TXT"}},
      {"*.NONE", {}},
      {"[1].TXT", {"[1].TXT"}},          // no wildcard: the PATH itself
      {"SUB*\\D.TXT", {"SUB*\\D.TXT"}},  // only the last component is expanded
  };
  for (const auto& c : cases) {
    const Expansion expansion = ExpandWildcards(base, c.path);
    ASSERT_TRUE(expansion.paths) << c.path << ": " << expansion.reason;
    EXPECT_EQ(*expansion.paths, c.paths) << c.path;
  }
  const Expansion missing = ExpandWildcards(base, "GONE\\*.TXT");
  EXPECT_FALSE(missing.paths);
  EXPECT_FALSE(missing.reason.empty());
}

}  // namespace
}  // namespace unzrp::testing
