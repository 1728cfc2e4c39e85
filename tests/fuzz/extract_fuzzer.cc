// libFuzzer target: the input bytes are a pack. They go through the program's own header
// reading, consistency check and extraction, as the run does them, into real files in a folder
// that sits beside a sentinel folder.
//
// Besides a crash, a sanitizer report, a leak or a hang, each of these is a finding: a file or
// folder anywhere but inside the output folder, any change to the sentinel folder, and a file
// descriptor left open after the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "extract/run_extraction.h"
#include "pack/pack_header.h"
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

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// One folder for the whole process, so that an input costs a few system calls, not a mkdtemp:
//   root/jail/out       the folder every input extracts into, emptied after each input
//   root/jail/out/SUB   a subfolder, so that names with a folder part are written too
//   root/sentinel/KEEP  a file that must stay as it is
// The output folder is two levels below root, so that "../X" and "../../X" would both land
// inside root, where they are seen.
class Jail {
 public:
  Jail() {
    std::string pattern = (fs::temp_directory_path() / "unzrp-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "sentinel");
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

  // Checks that the input touched nothing but the output folder, then empties it.
  void CheckAndEmpty() {
    if (NamesIn(root_) != std::set<std::string>{"jail", "sentinel"}) Fail("a file left root/");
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
    fs::remove_all(root_ / "jail" / "out");
    fs::create_directories(root_ / "jail" / "out" / "SUB");
  }

  fs::path root_;
  std::size_t openDescriptors_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Jail jail;
  unzrp::testing::MemoryStream pack(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const unzrp::PackHeader header = unzrp::ReadPackHeader(pack);
    if (unzrp::HeaderIsConsistent(header)) {
      unzrp::ExtractEntries(pack, header, jail.Out(), std::nullopt);
    }
  } catch (const unzrp::StreamError&) {
    // The entry point ends the program here; every other exception is a finding.
  }
  jail.CheckAndEmpty();
  return 0;
}
