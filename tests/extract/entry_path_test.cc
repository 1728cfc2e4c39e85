#include "extract/entry_path.h"

#include <gtest/gtest.h>

namespace unzrp {
namespace {

#ifdef _WIN32
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif

TEST(EntryPath, ReadsBackslashesAsSlashes) {
  EXPECT_EQ(EntryPath("A.TXT"), "A.TXT");
  EXPECT_EQ(EntryPath("SND\\RAIN.RAW"), "SND/RAIN.RAW");
  EXPECT_EQ(EntryPath("\\A.TXT"), "/A.TXT");
}

// On Windows the file system drops the dots and spaces that end a component, so any component
// made only of them (but ".") reaches the parent; a colon names a stream or a drive, and a device
// name the device.
TEST(NameLeavesFolder, RefusesEveryComponentThatLeadsOutOfTheFolder) {
  const struct {
    const char* name;
    bool onPosix;
    bool onWindows;
  } cases[] = {
      {"A.TXT", false, false},
      {"SND\\RAIN.RAW", false, false},
      {"", false, false},
      {".", false, false},
      {"./A", false, false},
      {"A//B", false, false},
      {"..A", false, false},
      {"A..", false, false},
      {"..", true, true},
      {"../A", true, true},
      {R"(SND\..\..\A)", true, true},
      {"SND/..", true, true},
      {".. ", false, true},
      {" ..", false, true},
      {"...", false, true},
      {"SND\\...\\A", false, true},
      {". .", false, true},
      {" ", false, true},
      {"C:A", false, true},
      {"A:B", false, true},
      {"SND/A.TXT:HIDDEN", false, true},
      {"CON", false, true},
      {"SND\\aux.dat", false, true},
      {"COM\xC2\xB9", false, true},
      {"CONSOLE", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameLeavesFolder(c.name), WINDOWS ? c.onWindows : c.onPosix) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace unzrp
