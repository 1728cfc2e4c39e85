// What is examined is what is opened: while another process swaps the name an entry (or an
// input) is written through with a FIFO, a dangling link and another name of a file outside
// (renameat2 with RENAME_EXCHANGE, as fast as it can), unzrp, zrp extract with and without
// --mkdirs, the walk used where the system cannot resolve a path beneath a folder itself, and
// zrp create never open the FIFO, and never change the file outside. The FIFO has a reader, so
// that an open for writing would succeed at once; the system tells every open of it (inotify).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

constexpr int RUNS = 20;
constexpr int ENTRIES = 100;

// Swaps `name` with each of `others` in turn, as fast as it can, until it is ended.
class Swapper {
 public:
  Swapper(const fs::path& name, const std::vector<fs::path>& others) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    for (std::size_t i = 0;; ++i) {
      ::syscall(SYS_renameat2, AT_FDCWD, name.c_str(), AT_FDCWD, others[i % others.size()].c_str(),
                RENAME_EXCHANGE);
    }
  }
  ~Swapper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t pid_;
};

// A FIFO with a reader, and whether anything else has opened it: the system tells each open, and
// merges one with the last still untold, so a count is at least how many runs opened it.
class WatchedFifo {
 public:
  explicit WatchedFifo(const fs::path& path) {
    if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo");
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (reader_ < 0 || watch_ < 0 || ::inotify_add_watch(watch_, path.c_str(), IN_OPEN) < 0) {
      throw std::runtime_error("FIFO reader");
    }
  }
  ~WatchedFifo() {
    ::close(reader_);
    ::close(watch_);
  }
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  // Opens told since the last call, none when it was not opened; what was written is dropped.
  int Opens() const {
    std::array<char, 1 << 12> buffer{};
    while (::read(reader_, buffer.data(), buffer.size()) > 0) {
    }
    int opens = 0;
    for (ssize_t got = 0; (got = ::read(watch_, buffer.data(), buffer.size())) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if ((event->mask & IN_OPEN) != 0) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int reader_ = -1;
  int watch_ = -1;
};

// `name` in `folder`, a FIFO, a dangling link and another name of `outside`, swapped while the
// test runs.
struct SwappedScene {
  SwappedScene(const fs::path& folder, const std::string& name, const fs::path& outside)
      : fifo(folder / "FIFO") {
    WriteFile(folder / name, "a file");
    fs::create_symlink("NEW", folder / "DANGLING");
    fs::create_hard_link(outside, folder / "OTHER-NAME");
    swapper.emplace(folder / name, std::vector<fs::path>{folder / "FIFO", folder / "DANGLING",
                                                         folder / "OTHER-NAME"});
  }

  WatchedFifo fifo;
  std::optional<Swapper> swapper;
};

TEST(ZrpSwappedNames, NoFifoSwappedInIsEverOpened) {
  const TempFolder root;
  const fs::path out = root.Path() / "out";
  const fs::path sentinel = root.Path() / "sentinel";
  fs::create_directories(out);
  fs::create_directories(sentinel);
  WriteFile(sentinel / "KEEP", "outside");
  PackBuilder pack;
  for (int i = 0; i < ENTRIES; ++i) pack.Add("A", "entry " + std::to_string(i));
  pack.WriteTo(root / "p.zrp");

  const std::string zrp = ZRP_BINARY;
  const struct {
    const char* what;
    std::vector<std::string> argv;
    bool dialogs;  // unzrp, answered on standard input
  } programs[] = {
      {"unzrp", {UNZRP_BINARY}, true},
      {"zrp extract", {zrp, "extract", "-C", "out", "p.zrp"}, false},
      {"zrp extract --mkdirs", {zrp, "extract", "--mkdirs", "-C", "out", "p.zrp"}, false},
      // As on a system without openat2: the walk, one component at a time.
      {"zrp extract, walking",
       {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "inject=openat2:error=ENOSYS", zrp,
        "extract", "-C", "out", "p.zrp"},
       false},
  };
  SwappedScene scene(out, "A", sentinel / "KEEP");
  for (const auto& program : programs) {
    for (int run = 0; run < RUNS; ++run) {
      RunOptions options;
      options.argv = program.argv;
      options.startFolder = root.Path().string();
      if (program.dialogs) options.input = root / "p.zrp" + "\n" + out.string() + "\n";
      options.timeoutSeconds = 60;
      const RunResult result = RunProgram(options);
      ASSERT_NE(result.status, 137) << program.what << " hangs";
    }
    EXPECT_EQ(scene.fifo.Opens(), 0) << program.what;
    EXPECT_EQ(ReadFile(sentinel / "KEEP"), "outside") << program.what;
  }
}

TEST(ZrpSwappedNames, NoFifoSwappedInForAnInputIsEverOpened) {
  const TempFolder root;
  const fs::path src = root.Path() / "src";
  fs::create_directories(src);
  WriteFile(root.Path() / "OUTSIDE", "outside");
  SwappedScene scene(src, "A", root.Path() / "OUTSIDE");
  for (int run = 0; run < RUNS * 5; ++run) {
    RunOptions options;
    options.argv = {ZRP_BINARY, "create", "p.zrp", "src/A"};
    options.startFolder = root.Path().string();
    options.timeoutSeconds = 60;
    ASSERT_NE(RunProgram(options).status, 137) << "zrp create hangs";
  }
  EXPECT_EQ(scene.fifo.Opens(), 0);
}

}  // namespace
}  // namespace unzrp::testing
