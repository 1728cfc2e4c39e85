// Windows reads names by rules that the \\?\ form of a path skips; the program applies them
// itself, so these tables pin what it hands the system, at any length.
#include "platform/files/path_rules_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/wide_text_windows.h"

namespace unzrp {
namespace {

// Checks three functions that work on names and paths as plain strings, so no file or folder is
// touched. Each test walks a table of inputs and compares the answer: whether a name means a
// device, whether it holds a reserved character, and which long form a folder and a relative path
// give together. Failure messages convert the wide strings to UTF-8 so that they can be printed.
TEST(WindowsPathRules, DeviceNamesInEveryForm) {
  // The rows fit one rule: the part before the first dot, without its trailing spaces, is compared
  // regardless of case. "AUX . DAT" gives "AUX" and is a device; "A.CON" gives "A" and is not, and
  // " CON" keeps its leading space. After COM or LPT exactly one digit counts, 0 to 9 or
  // superscript one to three, so COM10 and superscript four (U+2074) are ordinary names.
  const struct {
    std::wstring name;
    bool device;
  } cases[] = {
      {L"CON", true},
      {L"con", true},
      {L"Con.txt", true},
      {L"PRN", true},
      {L"AUX", true},
      {L"AUX.DAT", true},
      {L"NUL", true},
      {L"nul.tar.gz", true},
      {L"CONIN$", true},
      {L"conout$.log", true},
      {L"COM0", true},
      {L"COM1", true},
      {L"com9.txt", true},
      {L"LPT0", true},
      {L"lpt5", true},
      {L"LPT9.TXT", true},
      {L"COM\u00B9", true},
      {L"com\u00B2.txt", true},
      {L"LPT\u00B3", true},
      {L"LPT\u00B2.TXT", true},
      {L"CON.", true},
      {L"CON...", true},
      {L"CON ", true},
      {L"AUX . DAT", true},
      {L"COM1 .TXT", true},
      {L"NUL. .", true},
      // Not devices: another word, another digit, a character before the name.
      {L"", false},
      {L"CONSOLE", false},
      {L"CON1", false},
      {L"CONIN", false},
      {L"COM", false},
      {L"COM10", false},
      {L"LPT", false},
      {L"COM\u00B4", false},
      {L"COM\u2074", false},
      {L"LPT\u00BC", false},
      {L" CON", false},
      {L"_AUX", false},
      {L"A.CON", false},
      {L"NULL", false},
      {L"PRN_", false},
      {L"COM1A", false},
      {L".CON", false},
  };
  for (const auto& c : cases) {
    // The quotes make a trailing space visible in a failure, which tells "CON " from "CON".
    EXPECT_EQ(NamesDevice(c.name), c.device) << '"' << Utf8FromWide(c.name) << '"';
  }
}

TEST(WindowsPathRules, CharactersNoFileNameHolds) {
  // Both separators count as reserved, so the function suits a single component and not a whole
  // path. Control characters are refused up to 0x1F, while 0x7F passes in the next loop.
  for (const wchar_t* name : {L"A<B", L"A>B", L"A:B", L"A\"B", L"A/B", L"A\\B", L"A|B", L"A?B",
                              L"A*B", L"A\tB", L"\x01", L"A\x1F"}) {
    EXPECT_TRUE(HoldsReservedCharacter(name)) << Utf8FromWide(name);
  }
  for (const wchar_t* name :
       {L"", L"A.TXT", L"CAF\u00C9 (1) [2] {3} #4 %5 &6 '7' +8 =9 ;,~", L"\u03A9\u65E5", L"\x7F"}) {
    EXPECT_FALSE(HoldsReservedCharacter(name)) << Utf8FromWide(name);
  }
}

// The folder and the relative path each have their own floor for "..". In the folder it stops at
// the drive, so "C:\..\.." gives "C:\"; in the relative path it stops at the folder, so "C:\out"
// with "..\..\A" gives "C:\out\A".
TEST(WindowsPathRules, LongPathFormOfShortAndLongPaths) {
  const std::wstring longName(200, L'L');  // with the folder, every path below passes 260
  // Trimming depends on the position. The last component loses all its trailing dots and spaces,
  // so "A.TXT. . " becomes "A.TXT"; an earlier one loses a single dot and keeps a space, so
  // "SUB..\A" becomes "SUB.\A" and "SUB \A" is unchanged. A folder already given in the long form
  // keeps its dots, but the relative path added to it is still trimmed.
  const struct {
    std::wstring folder;
    std::wstring relative;
    std::wstring form;
  } cases[] = {
      {L"C:\\out", L"A.TXT", L"\\\\?\\C:\\out\\A.TXT"},
      {L"C:/out", L"A.TXT", L"\\\\?\\C:\\out\\A.TXT"},
      {L"c:\\out/sub\\", L"SND/RAIN.RAW", L"\\\\?\\c:\\out\\sub\\SND\\RAIN.RAW"},
      {L"C:\\out", L"SND\\RAIN.RAW", L"\\\\?\\C:\\out\\SND\\RAIN.RAW"},
      {L"C:\\", L"A.TXT", L"\\\\?\\C:\\A.TXT"},
      {L"C:/", L"", L"\\\\?\\C:\\"},
      {L"C:\\out", L"", L"\\\\?\\C:\\out"},
      {L"C:\\out\\", L"", L"\\\\?\\C:\\out"},
      {L"C:\\" + longName + L"\\" + longName, L"A.TXT",
       L"\\\\?\\C:\\" + longName + L"\\" + longName + L"\\A.TXT"},
      {L"C:/" + longName + L"/" + longName, L"SND/" + longName,
       L"\\\\?\\C:\\" + longName + L"\\" + longName + L"\\SND\\" + longName},
      // Shares.
      {L"\\\\server\\share\\out", L"A.TXT", L"\\\\?\\UNC\\server\\share\\out\\A.TXT"},
      {L"//server/share", L"A.TXT", L"\\\\?\\UNC\\server\\share\\A.TXT"},
      {L"\\\\server\\share\\" + longName, L"A.TXT",
       L"\\\\?\\UNC\\server\\share\\" + longName + L"\\A.TXT"},
      // Already in the long form, or the device form: the folder stays as it is written.
      {L"\\\\?\\C:\\out", L"A.TXT", L"\\\\?\\C:\\out\\A.TXT"},
      {L"\\\\?\\C:\\out.\\", L"A.TXT.", L"\\\\?\\C:\\out.\\A.TXT"},
      {L"\\\\?\\C:\\", L"A.TXT", L"\\\\?\\C:\\A.TXT"},
      {L"\\\\.\\C:\\out", L"A.TXT", L"\\\\?\\C:\\out\\A.TXT"},
      // What Windows does to a short path: separators, ".", "..", trailing dots and spaces.
      {L"C:\\out", L"A.TXT.", L"\\\\?\\C:\\out\\A.TXT"},
      {L"C:\\out", L"A.TXT ", L"\\\\?\\C:\\out\\A.TXT"},
      {L"C:\\out", L"A.TXT. . ", L"\\\\?\\C:\\out\\A.TXT"},
      {L"C:\\out", L"SUB.\\A", L"\\\\?\\C:\\out\\SUB\\A"},
      {L"C:\\out", L"SUB..\\A", L"\\\\?\\C:\\out\\SUB.\\A"},
      {L"C:\\out", L"SUB \\A", L"\\\\?\\C:\\out\\SUB \\A"},
      {L"C:\\out", L"//SUB//./A", L"\\\\?\\C:\\out\\SUB\\A"},
      {L"C:\\out", L"SUB\\..\\A", L"\\\\?\\C:\\out\\A"},
      {L"C:\\out\\x\\..", L"A", L"\\\\?\\C:\\out\\A"},
      {L"C:\\out.", L"", L"\\\\?\\C:\\out"},
      {L"C:\\out.", L"A", L"\\\\?\\C:\\out\\A"},
      {L"C:\\..\\..", L"A", L"\\\\?\\C:\\A"},
      // Beneath the folder whatever `relative` says.
      {L"C:\\out", L"..\\..\\A", L"\\\\?\\C:\\out\\A"},
      {L"C:\\out", L"...\\A", L"\\\\?\\C:\\out\\A"},
      {L"C:\\out", L"...", L"\\\\?\\C:\\out"},
      {L"\\\\server\\share", L"..\\other\\A", L"\\\\?\\UNC\\server\\share\\other\\A"},
      // Not full paths.
      {L"out", L"A", L""},
      {L"C:out", L"A", L""},
      {L"\\out", L"A", L""},
      {L"", L"A", L""},
      {L"\\\\server", L"A", L""},
  };
  for (const auto& c : cases) {
    // An empty result means the folder is no full path. "C:out" depends on the drive's current
    // folder and "\out" on the current drive, which the long form cannot express.
    EXPECT_EQ(LongPathForm(c.folder, c.relative), c.form)
        << Utf8FromWide(c.folder) << " + " << Utf8FromWide(c.relative);
  }
}

}  // namespace
}  // namespace unzrp
