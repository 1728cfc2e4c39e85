// libFuzzer target: the input bytes are a pack. They go through the program's own header
// reading, consistency check and extraction, as the run does them, into real files in a folder
// that sits beside a sentinel folder and, as a user's folder may, holds links that lead out of
// it into the sentinel. Each input is extracted twice: from memory, through the streams' plain
// copying reads, and from a real pack file, through the file layer that lends its read buffer
// to the output file. The two must leave the same files and end the same way.
//
// Besides a crash, a sanitizer report, a leak or a hang, each of these is a finding: a file or
// folder anywhere but inside the output folder (through a link too), any change to the
// sentinel folder, a file descriptor left open after the input, and the two extractions
// disagreeing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "extract/extract_entries.h"
#include "pack/pack_header.h"
#include "platform/files/file_stream.h"
#include "platform/files/output_folder.h"
#include "tests/memory_stream.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* SENTINEL_BYTES = "Nothing the fuzzer runs may touch this file.";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "extract_fuzzer: %s\n", what.c_str());
  std::abort();  // libFuzzer reports it as a crash and saves the input
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename());
  return names;
}

// Every file below `folder` with its bytes, by path.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_symlink() || !item.is_regular_file()) continue;
    std::ifstream file(item.path(), std::ios::binary);
    files[item.path().string()] = std::string(std::istreambuf_iterator<char>(file), {});
  }
  return files;
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// One folder for the whole process, so that an input costs a few system calls, not a mkdtemp:
//   root/jail/out       the folder every input extracts into, emptied after each input
//   root/jail/out/SUB   a subfolder, so that names with a folder part are written too
//   root/jail/out/IN    a link to SUB, which stays inside the folder
//   root/jail/out/SND   a link to the sentinel folder, ABS the same as an absolute path:
//                       "SND/X" must not become root/sentinel/X
//   root/jail/out/NEW   a dangling link to root/sentinel/NEW, which must not be created
//   root/jail/out/KEEP  a link to root/sentinel/KEEP, which must not be written through
//   root/sentinel/KEEP  a file that must stay as it is
//   root/input/PACK     the input, as a real pack file
// The output folder is two levels below root, so that "../X" and "../../X" would both land
// inside root, where they are seen.
class Jail {
 public:
  Jail() {
    std::string pattern = (fs::temp_directory_path() / "unzrp-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "sentinel");
    fs::create_directories(root_ / "input");
    std::ofstream(Pack(), std::ios::binary) << "";
    std::ofstream(Keep(), std::ios::binary) << SENTINEL_BYTES;
    Empty();
    openDescriptors_ = OpenDescriptors();
  }
  ~Jail() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Jail(const Jail&) = delete;
  Jail& operator=(const Jail&) = delete;

  std::string Out() const { return (root_ / "jail" / "out").string(); }
  std::string Pack() const { return (root_ / "input" / "PACK").string(); }

  // Checks that the input touched nothing but the output folder, then empties it.
  void CheckAndEmpty() {
    if (NamesIn(root_) != std::set<std::string>{"input", "jail", "sentinel"}) {
      Fail("a file left root/");
    }
    if (NamesIn(root_ / "input") != std::set<std::string>{"PACK"}) Fail("a file left root/input");
    if (NamesIn(root_ / "jail") != std::set<std::string>{"out"}) Fail("a file left root/jail/out");
    if (NamesIn(root_ / "sentinel") != std::set<std::string>{"KEEP"}) Fail("sentinel changed");
    std::ifstream keep(Keep(), std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(keep), {}) != SENTINEL_BYTES) {
      Fail("sentinel file changed");
    }
    keep.close();
    if (OpenDescriptors() != openDescriptors_) Fail("a file descriptor was left open");
    Empty();
  }

 private:
  fs::path Keep() const { return root_ / "sentinel" / "KEEP"; }

  void Empty() {
    const fs::path out = root_ / "jail" / "out";
    fs::remove_all(out);  // removes the links, not what they lead to
    fs::create_directories(out / "SUB");
    fs::create_directory_symlink("SUB", out / "IN");
    fs::create_directory_symlink("../../sentinel", out / "SND");
    fs::create_directory_symlink(root_ / "sentinel", out / "ABS");
    fs::create_symlink("../../sentinel/NEW", out / "NEW");
    fs::create_symlink("../../sentinel/KEEP", out / "KEEP");
  }

  fs::path root_;
  std::size_t openDescriptors_ = 0;
};

// What one extraction left: the files in the output folder, and the message it ended with.
struct Outcome {
  std::map<std::string, std::string> files;
  std::string failure;
  bool operator==(const Outcome&) const = default;
};

Outcome Extract(unzrp::InputStream& pack, const Jail& jail, std::optional<unzrp::FileId> packFile) {
  Outcome outcome;
  try {
    const unzrp::PackHeader header = unzrp::ReadPackHeader(pack);
    if (unzrp::HeaderIsConsistent(header)) {
      const auto folder = unzrp::OpenOutputFolder(jail.Out()).folder;
      if (!folder) Fail("cannot open the output folder");
      unzrp::ExtractEntries(pack, header, *folder, packFile);
    }
  } catch (const unzrp::StreamError& failure) {
    // The entry point ends the program here; every other exception is a finding.
    outcome.failure = failure.what();
  }
  outcome.files = FilesIn(jail.Out());
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Jail jail;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  unzrp::testing::MemoryStream inMemory(bytes);
  const Outcome fromMemory = Extract(inMemory, jail, std::nullopt);
  jail.CheckAndEmpty();

  std::ofstream(jail.Pack(), std::ios::binary | std::ios::trunc) << bytes;
  Outcome fromFile;
  {
    const auto packFile = unzrp::OpenForReading(jail.Pack()).file;
    if (!packFile) Fail("the pack file cannot be opened");
    fromFile = Extract(*packFile, jail, packFile->Id());
  }
  jail.CheckAndEmpty();
  if (!(fromFile == fromMemory)) Fail("the pack file and the same bytes in memory disagree");
  return 0;
}
