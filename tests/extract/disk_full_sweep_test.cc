// The sample pack extracted by the real binary while every file it writes is capped at a size
// (RLIMIT_FSIZE, as `ulimit -f` sets it; the program starts with SIGXFSZ at its default, as
// from a shell, and must not die of it): to the program a full disk. What each cap must leave is
// worked out from the layout alone: the entries no larger than the cap are complete, the first
// larger one holds exactly the cap's bytes, nothing after it exists, and the run fails with the
// write error. The pack, written before the cap, is untouched.
//
// The file layer hands a file's bytes to the system in 64 KiB blocks, so with these sizes each
// failing write is the one made when the file is closed; Extraction.WriteThatTakesNoByteFails
// covers writes that fail before the close.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/program_runner.h"
#include "tests/sample_pack.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* WRITE_ERROR = "Error writing to stream";

TEST(DiskFullSweep, EveryEarlierEntryIsCompleteAndThePackUntouched) {
  const struct {
    std::size_t cap;
    const char* where;
  } points[] = {
      {0, "the first byte of the first entry"},
      {2000, "inside the first entry"},
      {4095, "the first entry fills the cap; one byte short of the second's only chunk"},
      {4096, "on a chunk boundary: the first chunk of C.BIN is taken, its last byte is not"},
      {6000, "inside the last entry"},
      {8192, "one byte short of the end of the last entry"},
      {8193, "the largest entry fills the cap: no failure"},
  };
  const TempFolder root;
  const fs::path out = root.Path() / "out";
  const std::string packPath = root / "sample.zrp";
  const std::string pack = SamplePack();
  WriteFile(packPath, pack);

  for (const auto& point : points) {
    Files expected;
    bool failed = false;
    for (const SampleEntry& entry : SampleEntries()) {
      if (!entry.written) continue;
      if (entry.bytes.size() > point.cap) {
        expected[entry.name] = entry.bytes.substr(0, point.cap);
        failed = true;
        break;
      }
      expected[entry.name] = entry.bytes;
    }

    fs::remove_all(out);
    fs::create_directory(out);
    RunOptions options;
    options.input = packPath + "\n" + out.string() + "\n";
    options.fileSizeLimit = static_cast<long long>(point.cap);
    const RunResult run = RunProgram(options);
    EXPECT_EQ(run.status, failed ? 255 : 0) << point.where;
    EXPECT_EQ(run.err, failed ? WRITE_ERROR : "") << point.where;
    EXPECT_EQ(run.out, "") << point.where;
    EXPECT_EQ(FilesIn(out), expected) << point.where;
    EXPECT_EQ(ReadFile(packPath), pack) << point.where;
  }
}

}  // namespace
}  // namespace unzrp::testing
