// Writes a pack for the tests that drive the real program from outside (the desktop dialog
// tests), and the files that extracting it must give, so that a script can compare them byte
// for byte:
//   write_test_pack PACK EXPECTED_FOLDER    a consistent pack; its entries go to EXPECTED_FOLDER
//   write_test_pack --inconsistent PACK     a pack whose second offset does not chain
//   write_test_pack --missing-folders PACK  128 entries, each in a folder of its own (D0\F0.TXT
//                                           ...), which no test folder has
//   write_test_pack --long PACK EXPECTED_FOLDER
//                                           a 32 MiB entry, LONG.BIN, that a test reads slowly,
//                                           then one the run skips, in the missing folder NONE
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
  std::string fileName;    // UTF-8, as on disk
  std::string bytes;
};

int Usage() {
  std::fputs(
      "usage: write_test_pack PACK EXPECTED_FOLDER | write_test_pack --inconsistent PACK\n"
      "       write_test_pack --missing-folders PACK\n"
      "       write_test_pack --long PACK EXPECTED_FOLDER\n",
      stderr);
  return 2;
}

// Writes `entries` as the pack `packPath`, and the files they give into `expected`, skipping
// those that name no file there.
int WritePack(const std::string& packPath, const std::filesystem::path& expected,
              const std::vector<Entry>& entries) {
  PackBuilder pack;
  std::filesystem::create_directories(expected);
  for (const Entry& entry : entries) {
    pack.Add(entry.storedName, entry.bytes);
    if (entry.fileName.empty()) continue;
    std::ofstream file(expected / entry.fileName, std::ios::binary | std::ios::trunc);
    file.write(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size()));
    if (!file.flush()) return 1;
  }
  pack.WriteTo(packPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string first = argv[1];
  if (first == "--long") {
    if (argc != 4) return Usage();
    return WritePack(argv[2], argv[3],
                     {{"LONG.BIN", "LONG.BIN", Content(std::size_t{32} << 20, 7)},
                      {"NONE\\SKIPPED.TXT", "", "Never written: the folder NONE is missing.\n"}});
  }
  if (argc != 3) return Usage();
  if (first == "--inconsistent") {
    PackBuilder pack;
    pack.Add("A.TXT", "first\n").Add("B.TXT", "second\n");
    pack.offsets[1] += 1;
    pack.WriteTo(argv[2]);
    return 0;
  }
  if (first == "--missing-folders") {
    PackBuilder pack;
    for (int i = 0; i < 128; ++i) {
      std::string name = "D";
      name.append(std::to_string(i)).append("\\F").append(std::to_string(i)).append(".TXT");
      pack.Add(name, "in a folder\n");
    }
    pack.WriteTo(argv[2]);
    return 0;
  }
  // BIG.BIN comes first and is large, so that a test can hold the run in the middle of its first
  // entry by handing the pack through a FIFO and holding most of BIG.BIN's data back.
  return WritePack(first, argv[2],
                   {
                       {"BIG.BIN", "BIG.BIN", Content(300000, 5)},
                       {"README.TXT", "README.TXT", "Chosen in the desktop dialogs.\n"},
                       {"CAF\xC9.TXT", "CAF\xC3\x89.TXT", "An ISO 8859-1 name.\n"},
                       {"EMPTY", "EMPTY", ""},
                   });
}
