// Writes the fuzzer's seed corpus into a folder: make_seed_corpus FOLDER
//
// Each seed is a pack that takes the run down one of its roads, so that mutations start from
// every place where the program decides something.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/pack_builder.h"

namespace {

using unzrp::testing::Content;
using unzrp::testing::PackBuilder;

PackBuilder Entries(int count, std::size_t bytes) {
  PackBuilder pack;
  for (int i = 0; i < count; ++i)
    pack.Add("E" + std::to_string(i), Content(bytes, static_cast<unsigned>(i)));
  return pack;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seed_corpus FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
      std::perror(name.c_str());
      std::exit(1);
    }
  };

  PackBuilder valid;
  valid.Add("A.TXT", "hello").Add("CAF\xC9.TXT", "latin-1").Add("B.BIN", Content(300, 1));
  write("valid", valid.Bytes());

  PackBuilder folders;
  folders.Add("SUB/A", "slash").Add("SUB\\B", "backslash").Add("NOSUCH/C", "missing folder");
  folders.Add("SUB/", "a folder").Add("SUB", "the folder itself").Add("", "empty name");
  write("subfolders", folders.Bytes());

  PackBuilder parents;
  parents.Add("..", "1").Add("../X", "2").Add("SUB/../../X", "3").Add(R"(SUB\..\..\X)", "4");
  parents.Add("../../sentinel/KEEP", "5").Add("./..", "6").Add("SUB/..", "7").Add("OK", "8");
  write("parents", parents.Bytes());

  // Through the links the output folder holds (see the jail in extract_fuzzer.cc): only IN
  // stays inside it.
  PackBuilder links;
  links.Add("SND/X", "1").Add(R"(SND\Y)", "2").Add("ABS/X", "3").Add("NEW", "4").Add("KEEP", "5");
  links.Add("IN/X", "6").Add("OK", "7");
  write("links", links.Bytes());

  PackBuilder odd;
  odd.Add(std::string(64, 'N'), "full name field").Add("SAME", "1").Add("SAME", "2");
  odd.Add("/ABSOLUTE", "root").Add(".", "dot").Add("NEG", "").Add("AFTER", "after");
  odd.sizes[5] = -100;
  odd.offsets[6] = odd.offsets[5] - 100;
  odd.data += "bytes after the last entry";
  write("odd", odd.Bytes());

  PackBuilder chunks;
  chunks.Add("4095", Content(4095, 1)).Add("4096", Content(4096, 2)).Add("4097", Content(4097, 3));
  write("chunks", chunks.Bytes());

  write("count-0", PackBuilder{}.Bytes());
  write("count-1", Entries(1, 10).Bytes());
  write("count-128", Entries(128, 3).Bytes());
  PackBuilder over = Entries(128, 0);
  over.count = 129;
  write("count-129", over.Bytes());
  PackBuilder all;
  all.count = 65535;
  write("count-65535", all.Bytes());

  PackBuilder gap = Entries(3, 10);
  gap.offsets[2] += 1;
  write("inconsistent", gap.Bytes());

  // Entries that outgrow the file layer's 64 KiB read buffer, one of them skipped, so that the
  // buffer is refilled while an output file still holds a view into it.
  PackBuilder large;
  large.Add("LARGE", Content(70000, 4)).Add("NOSUCH/SKIPPED", Content(5000, 5));
  large.Add("AFTER", Content(66000, 6));
  write("large", large.Bytes());
  write("large-cut", large.Bytes().substr(0, 9478 + 70000 + 5000 + 30000));

  const std::string bytes = chunks.Bytes();
  for (const int cut : {0, 1, 2, 600, 9477, 9478, 9478 + 4095 + 10, 9478 + 4095 + 4096}) {
    write("cut-" + std::to_string(cut), bytes.substr(0, static_cast<std::size_t>(cut)));
  }
  return 0;
}
