// unzrp's console run and zrp extract, with each of their file-system calls on the pack, the
// folder and its files made to fail in turn (EIO, through strace). What a run must leave is told
// by the call that failed:
// - the pack's open: unzrp ends silently with status 0, zrp names the pack with status 2;
// - a read of the pack: the read error, with the file being written holding whole 4096-byte
//   chunks of its entry (nothing at all when the header could not be read);
// - the folder's open: unzrp writes nothing and ends with status 0, zrp names it with status 2;
// - an entry's open (its file, or a folder on its way, made or opened), the look at its old file
//   (what it is, on what file system, its flags) or the cut of it: that entry alone is skipped,
//   silently by unzrp, named by zrp with status 1, and its old file is whole; the file system of a
//   file just made is only asked, and it is written when there is no answer;
// - a write or the close of an entry's file: the write error, the file holding a prefix of its
//   entry;
// - the close of the pack, the folder, a folder on an entry's way, or of what only examined an
//   existing file before it was opened for writing: nothing lost, a whole run.
// Always: the files finished before a failure are whole, none after it is touched, no file but
// the entries' is made, nothing outside the folder changes (a sentinel folder beside it holds
// the same names), and every name zrp -v reports written is whole. A crash, a hang or a status
// outside these fails.
//
// The pack is small but reaches every kind of call: an empty entry, a small one, one in a
// subfolder, and one larger than the 64 KiB the pack is read by, so that a read fails inside
// its data; that last one's file is there before the run, so that it is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "tests/faults/call_sweep.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t CHUNK = 4096;
constexpr const char* READ_ERROR = "Error reading from stream";
constexpr const char* WRITE_ERROR = "Error writing to stream";
constexpr const char* OLD_BYTES = "an older BIG.BIN\n";

struct Entry {
  std::string name;  // as stored
  std::string path;  // its file beneath the folder
  std::string bytes;
};

std::vector<Entry> Entries() {
  return {{"EMPTY", "EMPTY", ""},
          {"SMALL.TXT", "SMALL.TXT", Content(100, 1)},
          {"SND\\MID.BIN", "SND/MID.BIN", Content(5000, 2)},
          {"BIG.BIN", "BIG.BIN", Content(140000, 3)}};
}

struct Extractor {
  const char* name;
  bool zrp;  // zrp extract -v, or unzrp's console run
  bool makeFolders;
};

void PrintTo(const Extractor& extractor, std::ostream* out) { *out << extractor.name; }

// What the failed call must lead to.
enum class Outcome { WHOLE_RUN, NO_PACK, NO_FOLDER, ENTRY_SKIPPED, READ_FAILED, WRITE_FAILED };

struct Expected {
  Outcome outcome = Outcome::WHOLE_RUN;
  std::size_t entry = 0;  // the one skipped or being written
};

// Whether the run closed `path` again after the failed close: then what failed to close was only
// looked at (an existing file is examined through a descriptor of its own before it is opened
// for writing), and nothing was lost. The close of the file written is the last of its name.
bool ClosedAgain(const std::vector<TracedCall>& calls, const std::string& path) {
  const auto failed = std::find_if(calls.begin(), calls.end(),
                                   [](const TracedCall& call) { return call.injected; });
  return failed != calls.end() && std::any_of(failed + 1, calls.end(), [&](const TracedCall& call) {
           return call.name == "close" &&
                  std::find(call.paths.begin(), call.paths.end(), path) != call.paths.end();
         });
}

Expected ExpectedAfter(const TracedCall* failed, const std::vector<TracedCall>& calls,
                       const fs::path& world, const std::map<std::string, std::string>& before) {
  if (failed == nullptr) return {};
  const std::string pack = (world / "pack.zrp").string();
  const std::string out = (world / "out").string();
  const bool closed = failed->name == "close";
  for (const std::string& path : failed->paths) {
    if (path == pack) {
      if (closed) return {};
      return {failed->name == "read" ? Outcome::READ_FAILED : Outcome::NO_PACK};
    }
    const std::vector<Entry> entries = Entries();
    // Which file system a folder is on, asked before a missing folder is made in it, unanswered:
    // nothing is known, and the folder is made as anywhere else.
    if (failed->name == "fstatfs" &&
        (path == out || std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
           return (out + "/" + entry.path).rfind(path + "/", 0) == 0;
         }))) {
      return {};
    }
    if (path == out) return {closed ? Outcome::WHOLE_RUN : Outcome::NO_FOLDER};
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const std::string file = out + "/" + entries[j].path;
      if (file != path && file.rfind(path + "/", 0) != 0) continue;
      // A folder on the entry's way closed: nothing is lost.
      if (closed && (file != path || ClosedAgain(calls, path))) return {};
      if (closed || failed->name == "write") return {Outcome::WRITE_FAILED, j};
      // Which file system a file just made is on, unanswered: it is still the new file made.
      if (failed->name == "fstatfs" && !before.contains("out/" + entries[j].path)) return {};
      return {Outcome::ENTRY_SKIPPED, j};
    }
  }
  return {};
}

// What an entry's file may hold after the run.
enum class Left { AS_BEFORE, WHOLE, PREFIX, WHOLE_CHUNKS };

bool Holds(Left left, const std::optional<std::string>& before,
           const std::optional<std::string>& after, const std::string& bytes) {
  if (left == Left::AS_BEFORE) return after == before;
  if (!after || after->size() > bytes.size() || bytes.compare(0, after->size(), *after) != 0) {
    return false;
  }
  if (left == Left::WHOLE) return after->size() == bytes.size();
  return left == Left::PREFIX || after->size() % CHUNK == 0;
}

std::string Describe(const std::optional<std::string>& file,
                     const std::optional<std::string>& before, const Entry& entry) {
  if (!file) return entry.path + " is absent";
  if (file == before) return entry.path + " is as it was";
  if (*file == entry.bytes) return entry.path + " is whole";
  const bool prefix =
      file->size() <= entry.bytes.size() && entry.bytes.compare(0, file->size(), *file) == 0;
  return entry.path + " holds " + std::to_string(file->size()) + " bytes" +
         (prefix ? ", a prefix of its " + std::to_string(entry.bytes.size()) : ", not its data");
}

void MakeWorld(const Extractor& extractor, const fs::path& world) {
  PackBuilder pack;
  for (const Entry& entry : Entries()) pack.Add(entry.name, entry.bytes);
  pack.WriteTo(world / "pack.zrp");
  for (const char* folder : {"out", "sentinel"}) {
    fs::create_directories(world / folder / "SND");
    WriteFile(world / folder / "BIG.BIN", OLD_BYTES);
  }
  WriteFile(world / "sentinel" / "SND" / "MID.BIN", "the sentinel's\n");
  if (extractor.makeFolders) fs::remove(world / "out" / "SND");
}

RunOptions Options(const Extractor& extractor, const fs::path& world) {
  const std::string pack = (world / "pack.zrp").string();
  const std::string out = (world / "out").string();
  RunOptions options;
  if (!extractor.zrp) {
    options.input = pack + "\n" + out + "\n";
  } else if (extractor.makeFolders) {
    options.argv = {ZRP_BINARY, "extract", "-v", "--mkdirs", "-C", out, pack};
  } else {
    options.argv = {ZRP_BINARY, "extract", "-v", "-C", out, pack};
  }
  return options;
}

// The status and standard error of the outcome, by unzrp or by zrp.
std::vector<std::string> CheckMessages(const Extractor& extractor, const Expected& expected,
                                       const RunResult& result, const fs::path& world) {
  const std::string pack = (world / "pack.zrp").string();
  const std::string out = (world / "out").string();
  const std::string entryFile = out + "/" + Entries()[expected.entry].path;
  const std::string eio = ": Input/output error\n";
  struct Said {
    int status;
    std::string err;
  };
  // By unzrp, and by zrp: of zrp's read failure only its start, since it tells the entry.
  const std::map<Outcome, std::pair<Said, Said>> said = {
      {Outcome::WHOLE_RUN, {{0, ""}, {0, ""}}},
      {Outcome::NO_PACK, {{0, ""}, {3, "zrp: " + pack + eio}}},
      {Outcome::NO_FOLDER, {{0, ""}, {3, "zrp: " + out + eio}}},
      {Outcome::ENTRY_SKIPPED, {{0, ""}, {1, "zrp: " + entryFile + eio}}},
      {Outcome::READ_FAILED, {{255, READ_ERROR}, {3, "zrp: " + pack + ": "}}},
      {Outcome::WRITE_FAILED, {{255, WRITE_ERROR}, {3, "zrp: " + entryFile + eio}}},
  };
  const Said& expectedSaid =
      extractor.zrp ? said.at(expected.outcome).second : said.at(expected.outcome).first;
  const int status = expectedSaid.status;
  const std::string& err = expectedSaid.err;
  const bool errIsPrefix = extractor.zrp && expected.outcome == Outcome::READ_FAILED;
  std::vector<std::string> problems;
  if (result.status != status) {
    problems.push_back("status " + std::to_string(result.status) + ", not " +
                       std::to_string(status));
  }
  const bool oneLine = !result.err.empty() && result.err.find('\n') == result.err.size() - 1;
  if (errIsPrefix ? result.err.rfind(err, 0) != 0 || !oneLine : result.err != err) {
    problems.push_back("standard error \"" + result.err + "\", not \"" + err +
                       (errIsPrefix ? "...\\n\"" : "\""));
  }
  return problems;
}

std::vector<std::string> Check(const Extractor& extractor, const SweptRun& swept) {
  const Expected expected = ExpectedAfter(swept.failed, swept.run.calls, swept.world, swept.before);
  std::vector<std::string> problems =
      CheckMessages(extractor, expected, swept.run.result, swept.world);

  // The entries' files, against what the outcome allows: those before entry `at` whole, the
  // one at `at` as `current`, those after it as `later`; and no other file.
  const std::vector<Entry> entries = Entries();
  const fs::path out = swept.world / "out";
  std::map<std::string, std::string> files = FilesIn(out);
  std::vector<std::optional<std::string>> before(entries.size());
  std::vector<std::optional<std::string>> after(entries.size());
  for (std::size_t j = 0; j < entries.size(); ++j) {
    if (const auto old = swept.before.find("out/" + entries[j].path); old != swept.before.end()) {
      before[j] = old->second.substr(std::string_view("file: ").size());
    }
    if (const auto file = files.find(entries[j].path); file != files.end()) {
      after[j] = file->second;
      files.erase(file);
    }
  }
  for (const auto& [path, bytes] : files) problems.push_back(path + " was made");
  auto fits = [&](std::size_t at, Left current, Left later) {
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const Left left = j < at ? Left::WHOLE : j == at ? current : later;
      if (!Holds(left, before[j], after[j], entries[j].bytes)) return false;
    }
    return true;
  };
  bool fit = false;
  switch (expected.outcome) {
    case Outcome::WHOLE_RUN:
      fit = fits(entries.size(), Left::WHOLE, Left::WHOLE);
      break;
    case Outcome::NO_PACK:
    case Outcome::NO_FOLDER:
      fit = fits(0, Left::AS_BEFORE, Left::AS_BEFORE);
      break;
    case Outcome::ENTRY_SKIPPED:
      fit = fits(expected.entry, Left::AS_BEFORE, Left::WHOLE);
      break;
    case Outcome::WRITE_FAILED:
      fit = fits(expected.entry, Left::PREFIX, Left::AS_BEFORE);
      break;
    case Outcome::READ_FAILED:
      // Which entry was being written is not in the call; a failed read of the header
      // leaves every file as it was.
      fit = fits(0, Left::AS_BEFORE, Left::AS_BEFORE);
      for (std::size_t at = 0; at < entries.size() && !fit; ++at) {
        fit = fits(at, Left::WHOLE_CHUNKS, Left::AS_BEFORE);
      }
      break;
  }
  if (!fit) {
    std::string state = "the files are not what the failure may leave:";
    for (std::size_t j = 0; j < entries.size(); ++j) {
      state += " " + Describe(after[j], before[j], entries[j]) + ";";
    }
    problems.push_back(state);
  }

  // A file zrp reports written is whole; a whole run reports every file.
  std::set<std::string> reported;
  std::istringstream lines(swept.run.result.out);
  for (std::string line; std::getline(lines, line);) reported.insert(line);
  std::string everyName;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const std::string written = out.string() + "/" + entries[j].path;
    everyName += written + "\n";
    if (reported.contains(written) && !Holds(Left::WHOLE, before[j], after[j], entries[j].bytes)) {
      problems.push_back(entries[j].name + " is reported written, but is not whole");
    }
  }
  const bool whole = expected.outcome == Outcome::WHOLE_RUN;
  if (!extractor.zrp ? !swept.run.result.out.empty() : whole && swept.run.result.out != everyName) {
    problems.push_back("standard output \"" + swept.run.result.out + "\"");
  }

  // Nothing outside the folder changes; the pack least of all.
  const auto outside = [](std::map<std::string, std::string> tree) {
    std::erase_if(tree, [](const auto& item) { return item.first.rfind("out", 0) == 0; });
    return tree;
  };
  if (outside(TreeIn(swept.world)) != outside(swept.before)) {
    problems.emplace_back("something outside the folder changed");
  }
  return problems;
}

class ExtractionCallSweep : public ::testing::TestWithParam<Extractor> {
 protected:
  void SetUp() override { RequireStrace(); }
};

TEST_P(ExtractionCallSweep, EachFailingCallEndsTheRunAsItMust) {
  CallSweep sweep;
  const Extractor& extractor = GetParam();
  sweep.makeWorld = [&extractor](const fs::path& world) { MakeWorld(extractor, world); };
  sweep.options = [&extractor](const fs::path& world) { return Options(extractor, world); };
  sweep.calls = {"openat", "openat2", "read",  "write",      "ftruncate", "fchmod",
                 "close",  "mkdirat", "fcntl", "newfstatat", "fstatfs"};
  sweep.check = [&extractor](const SweptRun& swept) { return Check(extractor, swept); };
  Sweep(sweep);
}

INSTANTIATE_TEST_SUITE_P(Extractors, ExtractionCallSweep,
                         ::testing::Values(Extractor{"Unzrp", false, false},
                                           Extractor{"ZrpExtract", true, false},
                                           Extractor{"ZrpExtractMakingFolders", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace unzrp::testing
