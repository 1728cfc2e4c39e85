// How zrp create puts a pack in place: stopped by a signal at any point it leaves the earlier
// pack or the new one and nothing else; it keeps an earlier pack's mode, group and links; it
// refuses an input that changes while it runs; and any name the system allows is a pack's name.
//
// A run is caught at a point of its own by watching it through /proc (the files it has open,
// where it stands in them) and stopping it there with SIGSTOP: the test then does what a user
// or another program would do at that moment, and lets it go on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t MIB = std::int64_t{1} << 20;
constexpr auto PATIENCE = std::chrono::seconds(20);

// Whether the file holds exactly `bytes`; compared without printing megabytes of them.
bool Holds(const fs::path& file, const std::string& bytes) { return ReadFile(file) == bytes; }

// A running process as /proc shows it.
class Watched {
 public:
  explicit Watched(pid_t pid) : proc_("/proc/" + std::to_string(pid)) {}

  // Its state: 'R' or 'S' running, 'T' stopped, 'Z' ended; 0 once gone.
  char State() const {
    std::ifstream stat(proc_ / "stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '\0' : text[end + 2];
  }

  // The descriptor of an open file whose path `wanted` accepts (a file with no name shows as
  // "FOLDER/#INODE (deleted)").
  std::optional<int> OpenFile(const std::function<bool(const std::string&)>& wanted) const {
    std::error_code error;
    for (fs::directory_iterator item(proc_ / "fd", error), end; !error && item != end;
         item.increment(error)) {
      std::error_code unreadable;
      const fs::path target = fs::read_symlink(item->path(), unreadable);
      if (!unreadable && wanted(target.string())) {
        return std::stoi(item->path().filename().string());
      }
    }
    return std::nullopt;
  }

  // Where it stands in the file of descriptor `fd`; -1 once that is closed.
  std::int64_t Position(int fd) const {
    std::ifstream info(proc_ / "fdinfo" / std::to_string(fd));
    std::string field;
    std::int64_t position = -1;
    while (info >> field && field != "pos:") {
    }
    info >> position;
    return position;
  }

  // Waits until the state is one of `states`; false when PATIENCE runs out first.
  bool WaitFor(const std::string& states) const {
    for (const Clock::time_point start = Clock::now(); Clock::now() - start < PATIENCE;) {
      if (states.find(State()) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

 private:
  fs::path proc_;
};

// Stops `pid` once the file that `wanted` accepts is open and it has come to `position` in it;
// false when the run ends first or PATIENCE runs out. Polled every few tens of microseconds, in
// which a copy moves some tens of kilobytes: often enough to catch it anywhere, seldom enough
// to leave it the processor.
bool StopAt(pid_t pid, const std::function<bool(const std::string&)>& wanted,
            std::int64_t position) {
  const Watched watched(pid);
  for (const Clock::time_point start = Clock::now(); Clock::now() - start < PATIENCE;) {
    const char state = watched.State();
    if (state == 'Z' || state == '\0') return false;
    const std::optional<int> fd = watched.OpenFile(wanted);
    if (fd && watched.Position(*fd) >= position) {
      ::kill(pid, SIGSTOP);
      return watched.WaitFor("TZ") && watched.State() == 'T';
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  return false;
}

// Lets a stopped run go on, and waits for it to end; a run that hangs is killed, and said so.
void GoOnAndExpectAnEnd(pid_t pid) {
  ::kill(pid, SIGCONT);
  if (!Watched(pid).WaitFor("Z")) {
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "zrp hangs";
  }
}

struct Scene {
  TempFolder root;
  fs::path src = root.Path() / "src";
  std::string old = PackBuilder{}.Add("OLD", "earlier pack").Bytes();

  // `count` inputs of `size` bytes, and an earlier pack when `earlier`.
  Scene(int count, std::int64_t size, bool earlier = true) {
    fs::create_directory(src);
    for (int i = 0; i < count; ++i) {
      WriteFile(src / std::to_string(100 + i).insert(0, 1, 'F'),
                Content(static_cast<std::size_t>(size), static_cast<unsigned>(i)));
    }
    if (earlier) WriteFile(root.Path() / "OLD.zrp", old);
  }

  // What a pack of the inputs holds, as zrp writes it.
  std::string NewPack() const {
    PackBuilder pack;
    for (const std::string& name : NamesIn(src)) pack.Add(name, ReadFile(src / name));
    return pack.Bytes();
  }

  // Whether `path` names a file beside the pack, where its temporary file is written; not the
  // pack itself, which a rewrite holds open for its lock ("OLD.zrp (deleted)" once replaced).
  bool IsBesideThePack(const std::string& path) const {
    return fs::path(path).parent_path() == root.Path() && path != src.string() &&
           !path.starts_with((root.Path() / "OLD.zrp").string());
  }

  // `launcher` runs zrp as a user may start it (nohup); none when empty.
  RunResult Create(const std::function<void(pid_t)>& meanwhile, bool terminal = false,
                   const std::string& launcher = "") const {
    RunOptions options;
    options.argv = {ZRP_BINARY, "create", "-C", "src", "OLD.zrp", "."};
    if (!launcher.empty()) options.argv.insert(options.argv.begin(), launcher);
    options.startFolder = root.Path().string();
    options.terminal = terminal;
    options.errorsToTerminal = terminal;
    options.whileWaiting = meanwhile;
    return RunProgram(options);
  }
};

TEST(ZrpReplacing, SignalLeavesTheEarlierPackOrTheNewAndNothingElse) {
  // More than 64 MiB, so that a terminal shows the progress line.
  const int count = 24;
  const std::int64_t size = 3 * MIB;
  const std::int64_t total = 9478 + count * size;
  const struct {
    const char* what;
    int signal;
    std::int64_t at;  // where the pack's temporary file stands when the signal comes
    bool earlier;     // an earlier pack is there to be replaced
    bool terminal;    // standard error is a terminal, which shows the progress line
  } cases[] = {
      {"SIGTERM as soon as the file is open", SIGTERM, 0, true, false},
      {"SIGKILL half way", SIGKILL, total / 2, true, false},
      {"SIGINT at seven eighths, on a terminal", SIGINT, total / 8 * 7, true, true},
      {"SIGTERM once every byte is written", SIGTERM, total, true, false},
      {"SIGKILL half way, no earlier pack", SIGKILL, total / 2, false, false},
      {"SIGHUP half way, no earlier pack", SIGHUP, total / 2, false, false},
  };
  for (const auto& c : cases) {
    const Scene scene(count, size, c.earlier);
    bool stopped = false;
    const RunResult run = scene.Create(
        [&](pid_t pid) {
          stopped = StopAt(
              pid, [&](const std::string& path) { return scene.IsBesideThePack(path); }, c.at);
          if (!stopped) return;
          ::kill(pid, c.signal);
          GoOnAndExpectAnEnd(pid);
        },
        c.terminal);
    const std::vector<std::string> expected = c.earlier || run.status == 0
                                                  ? std::vector<std::string>{"OLD.zrp", "src"}
                                                  : std::vector<std::string>{"src"};
    EXPECT_EQ(NamesIn(scene.root.Path()), expected) << c.what;
    if (run.status == 0) {
      // Only once every byte is written may the run have ended before it was stopped.
      EXPECT_EQ(c.at, total) << c.what;
      EXPECT_TRUE(Holds(scene.root.Path() / "OLD.zrp", scene.NewPack())) << c.what;
      continue;
    }
    EXPECT_TRUE(stopped) << c.what;
    EXPECT_EQ(run.status, 128 + c.signal) << c.what;
    EXPECT_EQ(run.out + run.err, "") << c.what;
    if (c.earlier) {
      EXPECT_TRUE(Holds(scene.root.Path() / "OLD.zrp", scene.old)) << c.what;
    }
    if (c.terminal) {
      // The line was drawn, and the last thing on the terminal is its erasure: "\r", blanks, "\r".
      const std::string& shown = run.terminal;
      EXPECT_NE(shown.find(" MiB of "), std::string::npos) << c.what;
      const std::size_t blank =
          shown.size() < 2 ? std::string::npos : shown.rfind('\r', shown.size() - 2);
      ASSERT_NE(blank, std::string::npos) << c.what << ": " << shown;
      EXPECT_EQ(shown.find_first_not_of(' ', blank + 1), shown.size() - 1)
          << c.what << ": " << shown;
      EXPECT_EQ(shown.back(), '\r') << c.what;
    }
  }
}

// Started by nohup, which ignores SIGHUP and then runs zrp: a hang-up half way is no request to
// stop, and the new pack is written as if none had come.
TEST(ZrpReplacing, HangUpUnderNohupChangesNothing) {
  const std::int64_t size = 3 * MIB;
  const Scene scene(24, size);
  bool stopped = false;
  const RunResult run = scene.Create(
      [&](pid_t pid) {
        stopped = StopAt(
            pid, [&](const std::string& path) { return scene.IsBesideThePack(path); },
            9478 + 12 * size);
        if (!stopped) return;
        ::kill(pid, SIGHUP);
        GoOnAndExpectAnEnd(pid);
      },
      false, "/usr/bin/nohup");
  EXPECT_TRUE(stopped);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(NamesIn(scene.root.Path()), (std::vector<std::string>{"OLD.zrp", "src"}));
  EXPECT_TRUE(Holds(scene.root.Path() / "OLD.zrp", scene.NewPack()));
}

TEST(ZrpReplacing, ReplacedPackKeepsItsModeItsGroupAndItsLinks) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it leads to
    const char* pack;                                        // the file zrp replaces
    fs::perms mode;
  } cases[] = {
      {"a pack of mode 0600", {}, "OLD.zrp", fs::perms::owner_read | fs::perms::owner_write},
      {"a pack of mode 0640",
       {},
       "OLD.zrp",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"a link to a pack in a subfolder",
       {{"OLD.zrp", "real/PACK.zrp"}},
       "real/PACK.zrp",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
      {"a link to a link, the first one absolute",
       {{"OLD.zrp", "@/real/LINK.zrp"}, {"real/LINK.zrp", "PACK.zrp"}},
       "real/PACK.zrp",
       fs::perms::owner_all},
  };
  for (const auto& c : cases) {
    Scene scene(3, 5000);
    const fs::path top = scene.root.Path();
    fs::create_directory(top / "real");
    fs::remove(top / "OLD.zrp");
    for (const auto& [name, target] : c.links) {
      fs::create_symlink(target[0] == '@' ? top.string() + target.substr(1) : target, top / name);
    }
    WriteFile(top / c.pack, scene.old);
    fs::permissions(top / c.pack, c.mode);
    // Root may give it any group; nobody's is the one least likely to be root's own.
    const gid_t group = root ? LookUpUser("nobody").gid : ::getegid();
    ASSERT_EQ(::chown((top / c.pack).c_str(), static_cast<uid_t>(-1), group), 0) << c.what;

    const RunResult run = scene.Create({});
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_TRUE(Holds(top / c.pack, scene.NewPack())) << c.what;
    EXPECT_EQ(fs::status(top / c.pack).permissions(), c.mode) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat((top / c.pack).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group) << c.what;
    for (const auto& [name, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(top / name)) << c.what << ": " << name;
    }
    EXPECT_EQ(NamesIn(top), (std::vector<std::string>{"OLD.zrp", "real", "src"})) << c.what;
    EXPECT_EQ(NamesIn(top / "real").size(), c.links.size()) << c.what;
  }
}

TEST(ZrpReplacing, InputThatChangesWhileItRunsIsRefused) {
  const std::int64_t size = 32 * MIB;
  const struct {
    const char* what;
    std::function<void(const fs::path& src)> change;  // while the first input is being read
    const char* input;                                // the one refused
  } cases[] = {
      {"the input being read grows",
       [](const fs::path& src) { std::ofstream(src / "F100", std::ios::app) << "more"; }, "F100"},
      {"the input being read is cut",
       [&](const fs::path& src) { fs::resize_file(src / "F100", size / 2); }, "F100"},
      {"a later input grows",
       [](const fs::path& src) { std::ofstream(src / "F101", std::ios::app) << "more"; }, "F101"},
      {"a later input becomes a FIFO",
       [](const fs::path& src) {
         ASSERT_EQ(::mkfifo((src / "FIFO").c_str(), 0600), 0);
         fs::rename(src / "FIFO", src / "F101");
       },
       "F101"},
      {"a later input becomes another file of the same size",
       [&](const fs::path& src) {
         WriteFile(src / "OTHER", Content(static_cast<std::size_t>(size), 9));
         fs::rename(src / "OTHER", src / "F101");
       },
       "F101"},
  };
  for (const auto& c : cases) {
    const Scene scene(2, size);
    const std::string first = (scene.src / "F100").string();
    bool stopped = false;
    const RunResult run = scene.Create([&](pid_t pid) {
      stopped = StopAt(
          pid, [&](const std::string& path) { return path == first; }, 1);
      if (!stopped) return;
      c.change(scene.src);
      GoOnAndExpectAnEnd(pid);
    });
    ASSERT_TRUE(stopped) << c.what;
    EXPECT_EQ(run.status, 3) << c.what;
    EXPECT_EQ(run.err, std::string("zrp: src/") + c.input + ": changed while it was read\n")
        << c.what;
    EXPECT_TRUE(Holds(scene.root.Path() / "OLD.zrp", scene.old)) << c.what;
    EXPECT_EQ(NamesIn(scene.root.Path()), (std::vector<std::string>{"OLD.zrp", "src"})) << c.what;
  }
}

// The temporary file's name is never longer than the system allows, whatever PACK's name.
TEST(ZrpReplacing, PackNameAsLongAsTheSystemAllows) {
  for (const std::size_t length : std::initializer_list<std::size_t>{244, 255}) {
    for (const bool earlier : {false, true}) {
      const Scene scene(2, 5000, false);
      const std::string name = std::string(length - 4, 'P') + ".zrp";
      if (earlier) WriteFile(scene.root.Path() / name, scene.old);
      RunOptions options;
      options.argv = {ZRP_BINARY, "create", "-C", "src", name, "."};
      options.startFolder = scene.root.Path().string();
      const RunResult run = RunProgram(options);
      EXPECT_EQ(run.status, 0) << length << " " << earlier << ": " << run.err;
      EXPECT_TRUE(Holds(scene.root.Path() / name, scene.NewPack())) << length << " " << earlier;
      EXPECT_EQ(NamesIn(scene.root.Path()), (std::vector<std::string>{name, "src"}))
          << length << " " << earlier;
    }
  }
}

}  // namespace
}  // namespace unzrp::testing
