// zrp's commands that write a pack, with each of their file-system calls on the inputs, the pack,
// its new file and its folder made to fail in turn (through strace). A run ends one of two ways:
// - it fails as it should: one `zrp:` line, status 2, PACK exactly as it was (absent when there
//   was none) and nothing else beside it, no temporary file;
// - or it recovers (an unnamed file the system refuses gives way to a named one, a failed close
//   of what was only read loses nothing): it is then the clean run, with its status, its words,
//   PACK byte for byte the clean run's new pack with the clean run's mode, nothing beside it.
// Anything else fails: a half pack, a temporary file left, a wrong pack, a hang, a crash. A run
// interrupted by Ctrl-C (SIGINT, at its default) dies of it, leaving the old pack or the new one
// (with its mode) and nothing beside it. update and remove read the old pack while they write:
// it is their input, and it is never damaged.
//
// A command is one row of the table below; the cases that fail today are listed in
// KNOWN_FAILURES.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>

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
  std::vector<Injection> alwaysOwn;    // made in every run, counted among zrp's own calls
  std::string effect = "error=EIO";
  bool failsAnyway = false;  // the run fails even when no swept call does
};

void PrintTo(const PackWriting& row, std::ostream* out) { *out << row.name; }

// The cases that fail today, by row and call. Take a line out when its fix lands: a listed case
// that passes fails the test.
constexpr struct {
  const char* row;
  const char* call;
} KNOWN_FAILURES[] = {
    // A named temporary file whose removal fails stays.
    {"CreateThroughANamedFileFailingItsFirstCopy", "unlinkat"},
};

bool KnownToFail(const std::string& row, const std::string& call) {
  return std::any_of(std::begin(KNOWN_FAILURES), std::end(KNOWN_FAILURES),
                     [&](const auto& known) { return row == known.row && call == known.call; });
}

// The old pack's bits, which a new pack in its place keeps.
constexpr fs::perms OLD_PACK_BITS =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

std::vector<PackWriting> PackWritings() {
  const std::vector<std::string> everyCall = {
      "openat",     "read",     "write",      "splice",     "pipe2",    "fsync",
      "fchmod",     "fchown",   "linkat",     "rename",     "renameat", "renameat2",
      "unlink",     "unlinkat", "close",      "newfstatat", "readlink", "fcntl",
      "getdents64", "flock",    "flistxattr", "fgetxattr",  "fsetxattr"};
  const std::vector<std::string> create = {"create", "-C", "SRC", "PACK", "."};
  // zrp's ninth openat is its new pack's (after the loader's, the earlier pack's three for its
  // lock, the inputs' folder, the replacing file's /proc, the look that resolves PACK and PACK's
  // folder), unnamed: refused as a file system without unnamed files refuses it, it gives way to
  // a named temporary file.
  const Injection noUnnamedFile = {"openat", "9", "error=EOPNOTSUPP"};
  return {
      {"CreateANewPack", create, false, everyCall, {}, {}},
      {"CreateOverAnOlderPack", create, true, everyCall, {}, {}},
      // Where the system cannot move the inputs through a pipe, they are read into a buffer and
      // written from it.
      {"CreateCopyingThroughABuffer",
       create,
       true,
       {"read", "write", "close"},
       {{"splice", "1+", "error=EINVAL"}},
       {}},
      {"CreateThroughANamedFile",
       create,
       true,
       {"write", "splice", "fsync", "fchmod", "renameat", "close"},
       {},
       {noUnnamedFile}},
      // Neither an unnamed file nor a named one can be opened.
      {"CreateWithNoFileOpened",
       create,
       true,
       {"close"},
       {},
       {{"openat", "9..10", "error=EIO"}},
       "error=EIO",
       true},
      // The named temporary file is removed after a failure (here the first input's read): that
      // removal failing in turn.
      {"CreateThroughANamedFileFailingItsFirstCopy",
       create,
       true,
       {"unlinkat", "close"},
       {{"splice", "1", "error=EIO"}},
       {noUnnamedFile},
       "error=EIO",
       true},
      {"CreateInterrupted",
       create,
       true,
       {"openat", "write", "splice", "fsync", "linkat", "renameat", "close"},
       {},
       {},
       "signal=SIGINT"},
      {"CreateInterruptedThroughANamedFile",
       create,
       true,
       {"write", "splice", "fsync", "renameat"},
       {},
       {noUnnamedFile},
       "signal=SIGINT"},
      // SMALL.TXT's entry replaced, BIG.BIN appended; the old pack's OLD.TXT copied from it.
      {"UpdateAnOlderPack",
       {"update", "-C", "SRC", "PACK", "SMALL.TXT", "BIG.BIN"},
       true,
       everyCall,
       {},
       {}},
      {"RemoveFromAnOlderPack", {"remove", "PACK", "OLD.TXT"}, true, everyCall, {}, {}},
      {"UpdateInterrupted",
       {"update", "-C", "SRC", "PACK", "SMALL.TXT", "BIG.BIN"},
       true,
       {"read", "write", "splice", "fsync", "renameat"},
       {},
       {},
       "signal=SIGINT"},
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
  if (row.oldPack) {
    const fs::path pack = world / "packs" / "made.zrp";
    PackBuilder()
        .Add("OLD.TXT", Content(3000, 4))
        .Add("SMALL.TXT", "an older SMALL.TXT\n")
        .WriteTo(pack);
    fs::permissions(pack, OLD_PACK_BITS);
  }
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

std::optional<fs::perms> PackBits(const fs::path& world) {
  std::error_code error;
  const fs::file_status status = fs::status(world / "packs" / "made.zrp", error);
  if (error) return std::nullopt;
  return status.permissions();
}

std::string Shown(const std::optional<fs::perms>& bits) {
  if (!bits) return "none";
  std::ostringstream octal;
  octal << std::oct << static_cast<unsigned>(*bits);
  return octal.str();
}

// What is wrong with a run that must end as the clean run did.
std::vector<std::string> NotAsClean(const SweptRun& swept,
                                    const std::map<std::string, std::string>& packs) {
  const RunResult& result = swept.run.result;
  const RunResult& clean = swept.cleanRun.result;
  std::vector<std::string> problems;
  // The clean run's notes name its own folder.
  std::string cleanErr = clean.err;
  const std::string cleanWorld = swept.cleanWorld.string();
  for (std::size_t at = cleanErr.find(cleanWorld); at != std::string::npos;
       at = cleanErr.find(cleanWorld, at)) {
    cleanErr.replace(at, cleanWorld.size(), swept.world.string());
    at += swept.world.string().size();
  }
  if (result.status != clean.status || result.err != cleanErr) {
    problems.push_back("status " + std::to_string(result.status) + ", standard error \"" +
                       result.err + "\", not the clean run's " + std::to_string(clean.status) +
                       ", \"" + cleanErr + "\"");
  }
  if (packs != Part(swept.clean, "packs", true)) {
    problems.push_back("the pack's folder holds" + Names(packs) + ", not the clean run's pack");
  }
  if (PackBits(swept.world) != PackBits(swept.cleanWorld)) {
    problems.push_back("the pack's mode is " + Shown(PackBits(swept.world)) +
                       ", not the clean run's " + Shown(PackBits(swept.cleanWorld)));
  }
  return problems;
}

// What is wrong with a run that must fail and leave the pack as it was.
std::vector<std::string> NotFailedAsBefore(const SweptRun& swept,
                                           const std::map<std::string, std::string>& packs) {
  const RunResult& result = swept.run.result;
  const std::map<std::string, std::string> old = Part(swept.before, "packs", true);
  std::vector<std::string> problems;
  if (result.status != 3) {
    problems.push_back("status " + std::to_string(result.status) + ", not 3");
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

std::vector<std::string> Check(const PackWriting& row, const SweptRun& swept) {
  const RunResult& result = swept.run.result;
  const std::map<std::string, std::string> now = TreeIn(swept.world);
  std::vector<std::string> problems;
  if (Part(now, "packs", false) != Part(swept.before, "packs", false)) {
    problems.emplace_back("an input changed, or something was left outside the pack's folder");
  }
  const std::map<std::string, std::string> packs = Part(now, "packs", true);
  const std::map<std::string, std::string> old = Part(swept.before, "packs", true);
  const auto add = [&problems](const std::vector<std::string>& more) {
    problems.insert(problems.end(), more.begin(), more.end());
    return problems;
  };

  if (swept.failed == nullptr) {
    if (row.failsAnyway) return add(NotFailedAsBefore(swept, packs));
    if (result.status != 0) problems.push_back("status " + std::to_string(result.status));
    if (packs.size() != 1 || packs == old) {
      problems.push_back("the pack's folder holds" + Names(packs) + ", not the new pack alone");
    }
    if (row.oldPack && PackBits(swept.world) != OLD_PACK_BITS) {
      problems.push_back("the pack's mode is " + Shown(PackBits(swept.world)) +
                         ", not the old pack's " + Shown(OLD_PACK_BITS));
    }
    return problems;
  }

  if (row.effect == "signal=SIGINT") {
    if (result.status != 128 + SIGINT) {
      problems.push_back("status " + std::to_string(result.status) + ", not " +
                         std::to_string(128 + SIGINT) + " (killed by SIGINT)");
    }
    const bool newPack = packs == Part(swept.clean, "packs", true) &&
                         PackBits(swept.world) == PackBits(swept.cleanWorld);
    if (packs != old && !newPack) {
      problems.push_back("the pack's folder holds" + Names(packs) +
                         ": neither the old pack nor the new one alone, with its mode");
    }
    return problems;
  }

  const std::vector<std::string> failedAsBefore = NotFailedAsBefore(swept, packs);
  if (row.failsAnyway || failedAsBefore.empty()) return add(failedAsBefore);
  const std::vector<std::string> asClean = NotAsClean(swept, packs);
  if (asClean.empty()) return problems;
  // Neither: the problems of the outcome it is nearer, by its status.
  return add(result.status == 3 ? failedAsBefore : asClean);
}

class PackWritingCallSweep : public ::testing::TestWithParam<PackWriting> {
 protected:
  void SetUp() override { RequireStrace(); }
};

TEST_P(PackWritingCallSweep, EachFailingCallLeavesTheOldPackAlone) {
  const PackWriting& row = GetParam();
  CallSweep sweep;
  sweep.makeWorld = [&row](const fs::path& world) { MakeWorld(row, world); };
  sweep.options = [&row](const fs::path& world) { return Options(row, world); };
  sweep.calls = row.calls;
  sweep.always = row.always;
  sweep.alwaysOwn = row.alwaysOwn;
#ifndef UNZRP_SANITIZED_BUILD
  // A pipe touches no file: every pipe2 is the program's own, but in a sanitized build, whose
  // runtime makes pipes of its own to probe memory (a failed one is a false report of its).
  sweep.pathless = {"pipe2"};
#endif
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
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace unzrp::testing
