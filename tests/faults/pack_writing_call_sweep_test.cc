// zrp's commands that write a pack, with each of their file-system calls on the inputs, the pack
// and its folder made to fail in turn (through strace). Whatever fails, the command ends with a
// `zrp:` message and status 2, PACK is as it was (absent when there was none) and nothing else
// is left beside it: no temporary file. A failed close of an input, which loses nothing, may
// also be let pass: then the run is exactly the clean run. A run interrupted by Ctrl-C
// (SIGINT, at its default) leaves the old pack or the new one, and nothing beside it.
//
// A command is one row of the table below; the cases that fail today are listed in
// KNOWN_FAILURES.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "tests/faults/call_sweep.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

struct PackWriting {
  const char* name;
  std::vector<std::string> arguments;  // zrp's; PACK and SRC stand for the pack and the inputs
  bool oldPack;                        // PACK is there before the run
  std::vector<std::string> calls;      // those swept
  std::vector<Injection> always;       // made in every run of the row
  std::string effect = "error=EIO";
  bool failsAnyway = false;  // the run fails even when no swept call does
};

void PrintTo(const PackWriting& row, std::ostream* out) { *out << row.name; }

// The cases that fail today, by row and call. Each leaves the temporary file beside the pack,
// which has a name from its open to its rename: when its removal after a failure fails, and
// when Ctrl-C comes before the rename (nothing removes it then). Take a line out when its fix
// lands: a listed case that passes fails the test.
constexpr struct {
  const char* row;
  const char* call;
} KNOWN_FAILURES[] = {
    {"CreateFailingItsFirstCopy", "unlink"},
    {"CreateInterrupted", "write"},
    {"CreateInterrupted", "copy_file_range"},
    {"CreateInterrupted", "fsync"},
};

bool KnownToFail(const std::string& row, const std::string& call) {
  return std::any_of(std::begin(KNOWN_FAILURES), std::end(KNOWN_FAILURES),
                     [&](const auto& known) { return row == known.row && call == known.call; });
}

std::vector<PackWriting> PackWritings() {
  const std::vector<std::string> everyCall = {
      "openat", "read",     "write",     "copy_file_range", "fsync",    "fchmod", "linkat",
      "rename", "renameat", "renameat2", "unlink",          "unlinkat", "close"};
  return {
      {"CreateANewPack", {"create", "-C", "SRC", "PACK", "."}, false, everyCall, {}},
      {"CreateOverAnOlderPack", {"create", "-C", "SRC", "PACK", "."}, true, everyCall, {}},
      // Where the system cannot copy between the two files (across file systems, say), the inputs
      // are read into a buffer and written from it.
      {"CreateCopyingThroughABuffer",
       {"create", "-C", "SRC", "PACK", "."},
       true,
       {"read", "write"},
       {{"copy_file_range", "1+", "error=EXDEV"}}},
      // The temporary file is removed after a failure (here the first input's copy): that removal
      // failing in turn.
      {"CreateFailingItsFirstCopy",
       {"create", "-C", "SRC", "PACK", "."},
       true,
       {"unlink", "unlinkat", "close"},
       {{"copy_file_range", "1", "error=EIO"}},
       "error=EIO",
       true},
      {"CreateInterrupted",
       {"create", "-C", "SRC", "PACK", "."},
       true,
       {"write", "copy_file_range", "fsync", "rename"},
       {},
       "signal=SIGINT"},
      // zrp update and zrp remove: one row each, with the calls they make.
  };
}

void MakeWorld(const PackWriting& row, const fs::path& world) {
  const fs::path src = world / "src";
  fs::create_directories(src / "SND");
  WriteFile(src / "BIG.BIN", Content(10000, 1));
  WriteFile(src / "EMPTY", "");
  WriteFile(src / "SMALL.TXT", Content(100, 2));
  WriteFile(src / "SND" / "MID.BIN", Content(5000, 3));
  fs::create_directory(world / "packs");
  if (row.oldPack)
    PackBuilder().Add("OLD.TXT", "an older pack\n").WriteTo(world / "packs" / "made.zrp");
}

RunOptions Options(const PackWriting& row, const fs::path& world) {
  RunOptions options;
  options.argv = {ZRP_BINARY};
  for (const std::string& argument : row.arguments) {
    if (argument == "PACK") {
      options.argv.push_back((world / "packs" / "made.zrp").string());
    } else if (argument == "SRC") {
      options.argv.push_back((world / "src").string());
    } else {
      options.argv.push_back(argument);
    }
  }
  return options;
}

// The part of a world's snapshot beneath `folder`, or outside it (the folder itself in neither).
std::map<std::string, std::string> Part(const std::map<std::string, std::string>& tree,
                                        const std::string& folder, bool beneath) {
  std::map<std::string, std::string> part;
  std::copy_if(tree.begin(), tree.end(), std::inserter(part, part.end()), [&](const auto& item) {
    return item.first != folder && (item.first.rfind(folder + "/", 0) == 0) == beneath;
  });
  return part;
}

std::string Names(const std::map<std::string, std::string>& tree) {
  std::string names;
  for (const auto& [name, what] : tree) names += " " + name;
  return names.empty() ? " nothing" : names;
}

std::vector<std::string> Check(const PackWriting& row, const SweptRun& swept) {
  const RunResult& result = swept.run.result;
  const std::map<std::string, std::string> now = TreeIn(swept.world);
  std::vector<std::string> problems;
  if (Part(now, "packs", false) != Part(swept.before, "packs", false)) {
    problems.emplace_back("an input changed, or something was left outside the pack's folder");
  }
  const std::map<std::string, std::string> packs = Part(now, "packs", true);
  const std::map<std::string, std::string> old = Part(swept.before, "packs", true);
  const std::map<std::string, std::string> made = Part(swept.clean, "packs", true);

  if (row.effect == "signal=SIGINT" && swept.failed != nullptr) {
    if (result.status != 128 + SIGINT) {
      problems.push_back("status " + std::to_string(result.status) + ", not " +
                         std::to_string(128 + SIGINT) + " (killed by SIGINT)");
    }
    if (packs != old && packs != made) {
      problems.push_back("the pack's folder holds" + Names(packs) +
                         ": neither the old pack nor the new one alone");
    }
    return problems;
  }

  // Closing an input loses nothing: the command may go on as if it had not failed.
  const bool inputClosed = swept.failed != nullptr && swept.failed->name == "close" &&
                           !Touches(*swept.failed, (swept.world / "packs").string());
  const bool failing = row.failsAnyway || (swept.failed != nullptr && !inputClosed);
  if (!failing || (inputClosed && result.status == 0)) {
    if (result.status != 0 || !result.err.empty()) {
      problems.push_back("status " + std::to_string(result.status) + ", standard error \"" +
                         result.err + "\"");
    }
    if (swept.failed == nullptr && (packs.size() != 1 || packs == old)) {
      problems.push_back("the pack's folder holds" + Names(packs) + ", not the new pack alone");
    }
    if (swept.failed != nullptr && packs != made) {
      problems.push_back("the pack's folder holds" + Names(packs) + ", not the clean run's pack");
    }
    return problems;
  }
  if (result.status != 2) {
    problems.push_back("status " + std::to_string(result.status) + ", not 2");
  }
  if (result.err.rfind("zrp: ", 0) != 0 || result.err.find('\n') != result.err.size() - 1) {
    problems.push_back("standard error \"" + result.err + "\", not one zrp: line");
  }
  if (packs != old) {
    problems.push_back("the pack's folder holds" + Names(packs) + ", not" + Names(old) +
                       " as before");
  }
  return problems;
}

class PackWritingCallSweep : public ::testing::TestWithParam<PackWriting> {
 protected:
  void SetUp() override {
    if (const std::string why = StraceUnavailable(); !why.empty()) {
      if (NeverSkipped()) FAIL() << why << " (the sweeps are never skipped in CI)";
      GTEST_SKIP() << why;
    }
  }
};

TEST_P(PackWritingCallSweep, EachFailingCallLeavesTheOldPackAlone) {
  const PackWriting& row = GetParam();
  CallSweep sweep;
  sweep.makeWorld = [&row](const fs::path& world) { MakeWorld(row, world); };
  sweep.options = [&row](const fs::path& world) { return Options(row, world); };
  sweep.calls = row.calls;
  sweep.always = row.always;
  sweep.effect = row.effect;
  sweep.check = [&row](const SweptRun& swept) { return Check(row, swept); };
  sweep.knownToFail = [&row](const std::string& call) { return KnownToFail(row.name, call); };
  const std::map<std::string, int> cases = Sweep(sweep);
  for (const auto& known : KNOWN_FAILURES) {
    if (row.name == std::string(known.row) && !cases.empty() &&
        (!cases.contains(known.call) || cases.at(known.call) == 0)) {
      ADD_FAILURE() << known.call << " is listed as failing, but the command makes no such call";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, PackWritingCallSweep, ::testing::ValuesIn(PackWritings()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unzrp::testing
