#include "extract/entry_verdict.h"

#include <gtest/gtest.h>

namespace unzrp {
namespace {

#ifdef _WIN32
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif

constexpr const char* OUT = "leads out of the folder";
constexpr const char* FOLDER = "names a folder, not a file";
constexpr const char* DROPS = "ends in a dot or a space, which Windows drops";

TEST(JudgeEntry, PathBeneathTheFolderAndTheFoldersItNeeds) {
  const struct {
    const char* name;
    const char* path;
    const char* folder;
  } cases[] = {
      {"A.TXT", "A.TXT", ""},     {"SND\\RAIN.RAW", "SND/RAIN.RAW", "SND"},
      {"A/B\\C", "A/B/C", "A/B"}, {"\\A.TXT", "A.TXT", ""},
      {"/A.TXT", "A.TXT", ""},    {"d1//x", "d1/x", "d1"},
      {"./d1/x", "d1/x", "d1"},   {"d1/./x", "d1/x", "d1"},
      {"..A", "..A", ""},         {"A..", "A..", ""},
  };
  for (const auto& c : cases) {
    const EntryVerdict verdict = JudgeEntry(c.name);
    EXPECT_EQ(verdict.refusal, "") << '"' << c.name << '"';
    EXPECT_EQ(verdict.path, c.path) << '"' << c.name << '"';
    EXPECT_EQ(verdict.folder, c.folder) << '"' << c.name << '"';
  }
  EXPECT_EQ(MissingFolderReason(JudgeEntry("SND/RAIN.RAW")), "the folder SND does not exist");
}

// On Windows the file system drops the dots and spaces that end a component, so any component
// made only of them (but ".") reaches the parent; a colon names a stream or a drive, and a device
// name the device.
TEST(JudgeEntry, RefusesNamesThatCanNeverBeAFileBeneathTheFolder) {
  const struct {
    const char* name;
    const char* onPosix;
    const char* onWindows;
  } cases[] = {
      {"", "has no name", "has no name"},
      {".", FOLDER, FOLDER},
      {"/", FOLDER, FOLDER},
      {"A/", FOLDER, FOLDER},
      {"B\\", FOLDER, FOLDER},
      {"C\\.", FOLDER, FOLDER},
      {"D/./", FOLDER, FOLDER},
      {"E//", FOLDER, FOLDER},
      {"q/r/", FOLDER, FOLDER},
      {"..", OUT, OUT},
      {"../A", OUT, OUT},
      {R"(SND\..\..\A)", OUT, OUT},
      {"SND/..", OUT, OUT},
      {"../", OUT, OUT},
      {".. ", "", OUT},
      {" ..", "", OUT},
      {"...", "", OUT},
      {"SND\\...\\A", "", OUT},
      {". .", "", OUT},
      {" ", "", OUT},
      {"C:A", "", OUT},
      {"A:B", "", OUT},
      {"SND/A.TXT:HIDDEN", "", OUT},
      {"CON", "", "names a device"},
      {"SND\\aux.dat", "", "names a device"},
      {"COM\xC2\xB9", "", "names a device"},
      {"A?B", "", "holds a character no Windows file name may hold"},
      {"CONSOLE", "", ""},
      // A folder on the way whose name ends in a dot or a space: Windows would make it, and
      // other programs could then neither open nor delete it. A last component loses them.
      {"SP /A.TXT", "", DROPS},
      {"SND./A.TXT", "", DROPS},
      {"A/B. /C", "", DROPS},
      {"A.TXT.", "", ""},
      {"A.TXT ", "", ""},
      {".A/B", "", ""},
  };
  for (const auto& c : cases) {
    const EntryVerdict verdict = JudgeEntry(c.name);
    EXPECT_EQ(verdict.refusal, WINDOWS ? c.onWindows : c.onPosix) << '"' << c.name << '"';
    if (!verdict.refusal.empty()) {
      EXPECT_EQ(verdict.path, "") << '"' << c.name << '"';
    }
  }
}

}  // namespace
}  // namespace unzrp
