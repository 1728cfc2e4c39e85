// The sample pack cut at every length from 0 to its full size. What each cut must leave is
// worked out from the pack's layout alone: the entries that end before the cut are complete,
// the one the cut falls inside keeps the whole 4096-byte chunks before it (a skipped one leaves
// nothing), nothing after it exists, and the run fails with the read error; a cut inside the
// header fails before the folder is asked for. The full pack extracts quietly.
//
// Every length runs through the real run in this process: RunExtraction with dialogs that
// answer at once, on real files. The real binary runs at every length where the outcome
// changes (the header's tables, each entry's start and end, each chunk boundary, one byte to
// either side) and at a stride in between; UNZRP_SWEEP_EVERY_LENGTH=1 runs it at every length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "extract/run_extraction.h"
#include "tests/program_runner.h"
#include "tests/sample_pack.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr std::size_t HEADER = 9478;
constexpr std::size_t CHUNK = 4096;
constexpr const char* READ_ERROR = "Error reading from stream";

struct Outcome {
  Files files;
  bool failed = false;  // "Error reading from stream", status -1
  bool asksForFolder = true;
};

Outcome Expected(std::size_t length) {
  Outcome expected;
  if (length < HEADER) {
    expected.failed = true;
    expected.asksForFolder = false;
    return expected;
  }
  std::size_t at = HEADER;
  for (const SampleEntry& entry : SampleEntries()) {
    const std::size_t left = length - at;
    if (left < entry.bytes.size()) {
      if (entry.written) expected.files[entry.name] = entry.bytes.substr(0, left / CHUNK * CHUNK);
      expected.failed = true;
      return expected;
    }
    if (entry.written) expected.files[entry.name] = entry.bytes;
    at += entry.bytes.size();
  }
  return expected;
}

// The lengths at which the binary runs: one byte either side of every place where the outcome
// changes, and every 997th length.
std::set<std::size_t> TellingLengths(std::size_t full) {
  std::set<std::size_t> marks = {0, 2, 514, 8834, HEADER};
  std::size_t at = HEADER;
  for (const SampleEntry& entry : SampleEntries()) {
    for (std::size_t chunk = 0; chunk < entry.bytes.size(); chunk += CHUNK)
      marks.insert(at + chunk);
    at += entry.bytes.size();
    marks.insert(at);
  }
  std::set<std::size_t> lengths;
  for (const std::size_t mark : marks) {
    for (const std::size_t length : {mark - 1, mark, mark + 1}) {
      if (length <= full) lengths.insert(length);  // mark - 1 wraps past full for mark 0
    }
  }
  for (std::size_t length = 0; length <= full; length += 997) lengths.insert(length);
  return lengths;
}

class AnsweringDialogs final : public Dialogs {
 public:
  AnsweringDialogs(std::string pack, std::string folder)
      : pack_(std::move(pack)), folder_(std::move(folder)) {}

  std::string RequestFile(const std::string& /*title*/, const std::string& /*filter*/,
                          bool /*save*/, const std::string& /*initialPath*/) override {
    return pack_;
  }
  std::string RequestDir(const std::string& /*title*/,
                         const std::string& /*initialPath*/) override {
    askedForFolder = true;
    return folder_;
  }

  bool askedForFolder = false;

 private:
  std::string pack_;
  std::string folder_;
};

class TruncationSweep : public ::testing::Test {
 protected:
  TruncationSweep() { WriteFile(packPath_, pack_); }

  void EmptyOut() {
    fs::remove_all(out_);
    fs::create_directory(out_);
  }

  TempFolder root_;
  fs::path out_ = root_.Path() / "out";
  std::string packPath_ = root_ / "sample.zrp";
  std::string pack_ = SamplePack();
};

// The pack file is cut shorter and shorter in place, so each length costs one truncate.
TEST_F(TruncationSweep, EveryLengthInProcess) {
  for (std::size_t length = pack_.size() + 1; length-- > 0;) {
    fs::resize_file(packPath_, length);
    EmptyOut();
    AnsweringDialogs dialogs(packPath_, out_.string());
    bool failed = false;
    try {
      EXPECT_EQ(RunExtraction(dialogs), 0) << length;
    } catch (const StreamError& failure) {
      EXPECT_STREQ(failure.what(), READ_ERROR) << length;
      failed = true;
    }
    const Outcome expected = Expected(length);
    EXPECT_EQ(failed, expected.failed) << length;
    EXPECT_EQ(dialogs.askedForFolder, expected.asksForFolder) << length;
    EXPECT_EQ(FilesIn(out_), expected.files) << length;
    EXPECT_EQ(fs::file_size(packPath_), length);
    if (HasFailure()) return;  // one length tells the story; thousands would bury it
  }
}

TEST_F(TruncationSweep, RealBinaryAtTellingLengths) {
  const char* every = std::getenv("UNZRP_SWEEP_EVERY_LENGTH");
  std::set<std::size_t> lengths;
  if (every != nullptr && std::string(every) == "1") {
    for (std::size_t length = 0; length <= pack_.size(); ++length) lengths.insert(length);
  } else {
    lengths = TellingLengths(pack_.size());
  }
  for (const std::size_t length : lengths) {
    WriteFile(packPath_, pack_.substr(0, length));
    EmptyOut();
    RunOptions options;
    options.input = packPath_ + "\n" + out_.string() + "\n";
    options.terminal = true;  // so that the folder dialog's title shows whether it was asked
    const RunResult run = RunProgram(options);
    const Outcome expected = Expected(length);
    EXPECT_EQ(run.status, expected.failed ? 255 : 0) << length;
    EXPECT_EQ(run.err, expected.failed ? READ_ERROR : "") << length;
    EXPECT_EQ(run.out, "") << length;
    EXPECT_EQ(run.terminal.find("Select folder to extract files to...") != std::string::npos,
              expected.asksForFolder)
        << length;
    EXPECT_EQ(FilesIn(out_), expected.files) << length;
    EXPECT_EQ(ReadFile(packPath_), pack_.substr(0, length));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace unzrp::testing
