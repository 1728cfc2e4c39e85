// The real programs against the model (tests/model/outcome_model.h) on random cases made from
// seeds (tests/model/case_generator.h). For each case the folder and the sentinel beside it are
// made afresh for unzrp through its console dialogs, for zrp extract and for zrp extract
// --mkdirs; zrp check reads the same pack. Every item left beneath the root (bytes, modes, link
// counts), unzrp's standard error and exit status, zrp's statuses and the entries zrp check
// reports must be the model's; zrp writes nothing but its own messages to standard error, and
// an extraction nothing to standard output; the sentinel must be untouched and a FIFO's reader
// must receive nothing. Devices are made only when the test runs as root (as CI does); the
// model knows what a user other than root may not write.
//
// Eight blocks of fixed seeds run, and a block of fresh ones from a seed printed at its start. A
// failing case prints its seed and the one command that replays it: model_tests --seed=N.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#include "tests/model/case_generator.h"
#include "tests/model/disk_listing.h"
#include "tests/model/outcome_model.h"
#include "tests/program_runner.h"
#include "tests/temp_folder.h"

namespace unzrp::testing::model {
namespace {

namespace fs = std::filesystem;

constexpr unsigned HANG_SECONDS = 20;
constexpr int FULL_REPORTS = 2;  // in a block; later failing seeds get a line each
// Eight blocks of fixed seeds and one of fresh ones; the build says how long a block is.
constexpr std::uint64_t BLOCK = UNZRP_MODEL_SEED_BLOCK;
constexpr std::uint64_t FIXED_SEEDS = 8 * BLOCK;
constexpr std::uint64_t FRESH_SEEDS = BLOCK;

const char* Label(Program program) {
  switch (program) {
    case Program::UNZRP:
      return "unzrp";
    case Program::ZRP_EXTRACT:
      return "zrp extract";
    case Program::ZRP_EXTRACT_MKDIRS:
      return "zrp extract --mkdirs";
  }
  return "?";
}

Caller Me() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Caller caller;
  caller.root = ::geteuid() == 0;
  caller.umask = static_cast<unsigned>(mask);
  return caller;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += Printable(text);
  quoted += '"';
  return quoted;
}

// Runs the program under timeout(1), which kills it if it is still running after HANG_SECONDS
// (a FIFO opened for writing with no reader, say), so that the case is reported rather than
// waited for. The program still starts as a shell starts it.
RunResult RunGuarded(std::vector<std::string> argv, std::string input = {}) {
  RunOptions options;
  options.argv = {"/usr/bin/timeout", "-s", "KILL", std::to_string(HANG_SECONDS)};
  options.argv.insert(options.argv.end(), argv.begin(), argv.end());
  options.input = std::move(input);
  return RunProgram(options);
}

// Each FIFO held open for reading while the program runs, with room for whatever a program
// might write into it, so that no writer waits; after the run, what each holds.
class FifoReaders {
 public:
  FifoReaders(const fs::path& root, const std::vector<std::string>& fifos) {
    for (const std::string& fifo : fifos) {
      const int fd = ::open((root / PathFromUtf8(fifo)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("cannot open the FIFO " + fifo);
      ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
      readers_.emplace_back(fifo, fd);
    }
  }
  ~FifoReaders() {
    for (const auto& [fifo, fd] : readers_) ::close(fd);
  }
  FifoReaders(const FifoReaders&) = delete;
  FifoReaders& operator=(const FifoReaders&) = delete;

  std::vector<std::string> Received() const {
    std::vector<std::string> lines;
    for (const auto& [fifo, fd] : readers_) {
      std::size_t total = 0;
      char buffer[4096];
      for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        total += static_cast<std::size_t>(got);
      }
      if (total > 0) {
        lines.push_back(Printable(fifo) + ": its reader received " + std::to_string(total) +
                        " bytes, expected none");
      }
    }
    return lines;
  }

 private:
  std::vector<std::pair<std::string, int>> readers_;
};

RunResult RunExtraction(Program program, const fs::path& root, const Case& made) {
  const std::string folder = (root / made.where.folder).string();
  const std::string pack = (root / PathFromUtf8(made.where.pack)).string();
  if (program == Program::UNZRP) return RunGuarded({UNZRP_BINARY}, pack + "\n" + folder + "\n");
  std::vector<std::string> argv = {ZRP_BINARY, "extract"};
  if (program == Program::ZRP_EXTRACT_MKDIRS) argv.emplace_back("--mkdirs");
  argv.insert(argv.end(), {"-C", folder, pack});
  return RunGuarded(argv);
}

// The entries zrp check names with `what` in their line ("entry 3 "A/" is never written: ...").
std::set<std::size_t> EntriesReported(const std::string& report, const std::string& what) {
  std::set<std::size_t> entries;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("entry ") || line.find(what) == std::string::npos) continue;
    std::size_t j = 0;
    std::from_chars(line.data() + 6, line.data() + line.size(), j);
    entries.insert(j);
  }
  return entries;
}

std::string Indices(const std::set<std::size_t>& entries) {
  std::string text = "{";
  for (const std::size_t j : entries) {
    if (text.size() > 1) text += ", ";
    text += std::to_string(j);
  }
  return text + "}";
}

// zrp's wording is its own, but every line it writes to standard error is its own message
// ("zrp: FILE: reason"): anything else there (a sanitizer's report, say) is a fault.
void ExpectOnlyMessages(const std::string& label, const std::string& err,
                        std::vector<std::string>& lines) {
  std::istringstream messages(err);
  for (std::string line; std::getline(messages, line);) {
    if (!line.starts_with("zrp: ")) {
      lines.push_back(label + ": standard error holds " + Quoted(line) + ", not a message");
      return;
    }
  }
}

void CompareCheck(const ModelPack& pack, const fs::path& root, const Case& made,
                  std::vector<std::string>& lines) {
  const CheckOutcome expected = PredictCheck(pack);
  const RunResult run =
      RunGuarded({ZRP_BINARY, "check", (root / PathFromUtf8(made.where.pack)).string()});
  ExpectOnlyMessages("zrp check", run.err, lines);
  if (run.status != expected.status) {
    lines.push_back("zrp check: exit status " + std::to_string(run.status) + ", expected " +
                    std::to_string(expected.status));
  }
  const std::set<std::size_t> never = EntriesReported(run.out, " is never written: ");
  if (never != expected.neverWritten) {
    lines.push_back("zrp check: entries never written " + Indices(never) + ", expected " +
                    Indices(expected.neverWritten));
  }
  const std::set<std::size_t> cut = EntriesReported(run.out, " bytes from offset ");
  if (cut != expected.cutShort) {
    lines.push_back("zrp check: entries cut short " + Indices(cut) + ", expected " +
                    Indices(expected.cutShort));
  }
}

void Prefixed(const std::string& prefix, const std::vector<std::string>& from,
              std::vector<std::string>& to) {
  std::transform(from.begin(), from.end(), std::back_inserter(to),
                 [&prefix](const std::string& line) { return prefix + line; });
}

// Every way the programs differ from the model on this case, one line each.
std::vector<std::string> Divergences(const Case& made, const Caller& caller) {
  const ModelPack pack = ReadModelPack(made.pack);
  std::vector<std::string> lines;
  for (const Program program :
       {Program::UNZRP, Program::ZRP_EXTRACT, Program::ZRP_EXTRACT_MKDIRS}) {
    const std::string label = Label(program);
    const TempFolder root;
    MakeListing(root.Path(), made.start);
    const std::vector<std::string> built = Differences(made.start, ReadListing(root.Path()));
    if (!built.empty()) {
      Prefixed("the harness made the folder wrong: ", built, lines);
      return lines;
    }
    if (program == Program::UNZRP) CompareCheck(pack, root.Path(), made, lines);
    const Listing sentinel = ReadListing(root.Path() / "sentinel");
    const Outcome expected = PredictExtraction(pack, made.start, made.where, program, caller);
    const FifoReaders readers(root.Path(), made.readFifos);
    const RunResult run = RunExtraction(program, root.Path(), made);
    if (run.status != expected.status) {
      lines.push_back(label + ": exit status " + std::to_string(run.status) + ", expected " +
                      std::to_string(expected.status) +
                      (run.status == 128 + SIGKILL ? " (killed: it hung)" : ""));
    }
    if (program == Program::UNZRP && run.err != expected.err) {
      lines.push_back(label + ": standard error " + Quoted(run.err) + ", expected " +
                      Quoted(expected.err));
    }
    if (program != Program::UNZRP) ExpectOnlyMessages(label, run.err, lines);
    if (!run.out.empty()) {
      lines.push_back(label + ": standard output " + Quoted(run.out) + ", expected nothing");
    }
    Prefixed(label + ": ", Differences(expected.tree, ReadListing(root.Path())), lines);
    Prefixed(label + ": ", readers.Received(), lines);
    Prefixed(label + ": the sentinel changed: sentinel/",
             Differences(sentinel, ReadListing(root.Path() / "sentinel")), lines);
  }
  return lines;
}

std::string Replay(const std::string& self, std::uint64_t seed) {
  return self + " --seed=" + std::to_string(seed);
}

// The case as a person reads it: the folder, the pack, what the model makes of each entry.
std::string Described(const Case& made, const Caller& caller) {
  std::string text = "the folder " + made.where.folder + " (the sentinel beside it holds " +
                     "sentinel/file, sentinel/linked, sentinel/sub/inner):\n";
  for (const auto& [path, item] : made.start) {
    if (!path.starts_with(made.where.folder + "/")) continue;
    text += "  " + Printable(path) + ": " + Describe(item);
    if (std::find(made.readFifos.begin(), made.readFifos.end(), path) != made.readFifos.end()) {
      text += ", with a reader";
    }
    text += "\n";
  }
  const ModelPack pack = ReadModelPack(made.pack);
  text += "the pack " + made.where.pack + ": " + std::to_string(made.pack.size()) + " bytes, " +
          std::to_string(pack.count) + " entries" +
          (made.damage.empty() ? "" : " (" + made.damage + ")") + "\n";
  const Outcome plain = PredictExtraction(pack, made.start, made.where, Program::UNZRP, caller);
  const Outcome mkdirs =
      PredictExtraction(pack, made.start, made.where, Program::ZRP_EXTRACT_MKDIRS, caller);
  for (std::size_t j = 0; j < pack.entries.size(); ++j) {
    const PackEntry& entry = pack.entries[j];
    text += "  entry " + std::to_string(j) + " " + Quoted(entry.storedName) + ", size " +
            std::to_string(entry.size) + ": ";
    text += j < plain.verdicts.size() ? plain.verdicts[j] : "not reached";
    if (j < mkdirs.verdicts.size() &&
        (j >= plain.verdicts.size() || mkdirs.verdicts[j] != plain.verdicts[j])) {
      text += "; with --mkdirs " + mkdirs.verdicts[j];
    }
    text += "\n";
  }
  return text;
}

class ModelSeeds : public ::testing::Test {
 public:
  ModelSeeds(std::string self, std::uint64_t first, std::uint64_t count, bool fresh)
      : self_(std::move(self)), first_(first), count_(count), fresh_(fresh) {}

  void TestBody() override {
    if (fresh_) {
      std::cout << "fresh seeds " << first_ << " to " << first_ + count_ - 1 << "; replay one with "
                << self_ << " --seed=N\n";
    }
    const Caller caller = Me();
    int failed = 0;
    for (std::uint64_t seed = first_; seed - first_ < count_; ++seed) {
      const Case made = GenerateCase(seed, caller.root);
      std::vector<std::string> lines;
      try {
        lines = Divergences(made, caller);
      } catch (const std::exception& failure) {
        lines.push_back(std::string("the harness failed: ") + failure.what());
      }
      if (lines.empty()) continue;
      if (++failed > FULL_REPORTS) {
        ADD_FAILURE() << "seed " << seed << ": " << lines.front() << " (and " << lines.size() - 1
                      << " more); replay: " << Replay(self_, seed);
        continue;
      }
      std::string report = "seed " + std::to_string(seed) +
                           " differs from the model; replay: " + Replay(self_, seed) + "\n" +
                           Described(made, caller) + "what differs:\n";
      for (const std::string& line : lines) report += "  " + line + "\n";
      ADD_FAILURE() << report;
    }
  }

 private:
  std::string self_;
  std::uint64_t first_;
  std::uint64_t count_;
  bool fresh_;
};

// Seeds from `first` on; none, a fresh one chosen as the test starts (not as it is listed).
void Register(const std::string& suite, const std::string& name, const std::string& self,
              std::optional<std::uint64_t> first, std::uint64_t count) {
  ::testing::RegisterTest(
      suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__, [=]() -> ::testing::Test* {
        if (first) return new ModelSeeds(self, *first, count, false);
        std::random_device device;
        const std::uint64_t fresh =
            FIXED_SEEDS + (std::uint64_t{device()} << 32U | device()) % 1000000000000ULL;
        return new ModelSeeds(self, fresh, count, true);
      });
}

}  // namespace
}  // namespace unzrp::testing::model

int main(int argc, char** argv) {
  using unzrp::testing::model::BLOCK;
  using unzrp::testing::model::FIXED_SEEDS;
  using unzrp::testing::model::FRESH_SEEDS;
  using unzrp::testing::model::Register;
  ::testing::InitGoogleTest(&argc, argv);
  const std::string self = argv[0];
  std::optional<std::uint64_t> seed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::uint64_t value = 0;
    const char* const end = argument.data() + argument.size();
    if (!argument.starts_with("--seed=") ||
        std::from_chars(argument.data() + 7, end, value).ptr != end || argument.size() == 7) {
      std::cerr << "usage: " << self << " [GoogleTest flags] [--seed=N]\n";
      return 2;
    }
    seed = value;
  }
  if (seed) {
    Register("ModelReplay", "Seed" + std::to_string(*seed), self, *seed, 1);
  } else {
    for (std::uint64_t first = 1; first <= FIXED_SEEDS; first += BLOCK) {
      Register("ModelFixedSeeds",
               "Seeds" + std::to_string(first) + "To" + std::to_string(first + BLOCK - 1), self,
               first, BLOCK);
    }
    Register("ModelFreshSeeds", "FromASeedItPrints", self, std::nullopt, FRESH_SEEDS);
  }
  return RUN_ALL_TESTS();
}
