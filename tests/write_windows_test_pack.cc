// Writes a pack for the Windows dialog tests (tests/windows_dialogs_test.sh), and the files that
// extracting it on Windows must give, so that the script can compare them byte for byte:
//   write_windows_test_pack hostile PACK EXPECTED_FOLDER   device names, names that go through
//       the links the script puts in the chosen folder (ESCAPE, UP), and ordinary files
//   write_windows_test_pack long PACK EXPECTED_FOLDER      names as long as a pack holds, one in
//       the subfolder SND
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/pack_builder.h"

namespace {

using unzrp::testing::Content;
using unzrp::testing::PackBuilder;

struct Entry {
  std::string storedName;  // ISO 8859-1, as in the pack
  std::string fileName;    // UTF-8, as on disk; empty when the entry must not be written
  std::string bytes;
};

std::vector<Entry> Hostile() {
  return {
      {"FIRST.TXT", "FIRST.TXT", "Written before the devices.\n"},
      {"AUX", "", Content(5000, 1)},
      {"COM1", "", "to a serial port"},
      {"COM1.TXT", "", "to a serial port too"},
      {"CON", "", "to the console"},
      {"nul.dat", "", "to nowhere"},
      {"COM\xB9", "", "a superscript one"},
      {"LPT\xB2.TXT", "", "a superscript two"},
      {"PRN .LOG", "", "a printer"},
      {"SND\\CONOUT$", "", "the console again"},
      {"ESCAPE\\OUT.TXT", "", "through a link that leads out"},
      {"UP\\OUT.TXT", "", "through a link to the parent"},
      {"CAF\xC9.TXT", "CAF\xC3\x89.TXT", "An ISO 8859-1 name.\n"},
      {"SND\\RAIN.RAW", "SND/RAIN.RAW", Content(6000, 7)},
      {"CONSOLE.TXT", "CONSOLE.TXT", "Not a device.\n"},
  };
}

std::vector<Entry> Long() {
  const std::string name(64, 'L');
  const std::string inSubfolder(60, 'S');
  return {
      {name, name, Content(5000, 2)},
      {"SND\\" + inSubfolder, "SND/" + inSubfolder, "In a subfolder.\n"},
      {"A.TXT", "A.TXT", "A short name.\n"},
  };
}

int Usage() {
  std::fputs("usage: write_windows_test_pack hostile|long PACK EXPECTED_FOLDER\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string kind = argv[1];
  if (kind != "hostile" && kind != "long") return Usage();
  PackBuilder pack;
  const std::filesystem::path expected = argv[3];
  std::filesystem::create_directories(expected / "SND");
  for (const Entry& entry : kind == "hostile" ? Hostile() : Long()) {
    pack.Add(entry.storedName, entry.bytes);
    if (entry.fileName.empty()) continue;
    std::ofstream file(expected / entry.fileName, std::ios::binary | std::ios::trunc);
    file.write(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size()));
    if (!file.flush()) return 1;
  }
  pack.WriteTo(argv[2]);
  return 0;
}
