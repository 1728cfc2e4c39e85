// What create, update and remove write over, and what they refuse to: PACK as the system
// resolves it (a link the kernel will not follow in a sticky folder is not followed), never a
// FIFO or a device, never a read-only pack or one with other names; a replaced pack keeps its
// owner, ACL and extended attributes; ten rewrites at once lose nothing. And every command that
// prints fails when standard output does.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

RunResult Shell(const std::string& script, const fs::path& folder) {
  RunOptions options;
  options.argv = {"/bin/sh", "-c", script};
  options.startFolder = folder.string();
  return RunProgram(options);
}

// A kernel setting given a value for the test and put back after it.
class KernelSetting {
 public:
  KernelSetting(fs::path file, const std::string& value)
      : file_(std::move(file)), earlier_(ReadFile(file_)) {
    WriteFile(file_, value);
  }
  ~KernelSetting() { WriteFile(file_, earlier_); }
  KernelSetting(const KernelSetting&) = delete;
  KernelSetting& operator=(const KernelSetting&) = delete;

 private:
  fs::path file_;
  std::string earlier_;
};

struct Command {
  const char* name;
  std::vector<std::string> arguments;  // PACK stands for the pack
};

// The three commands that write a pack, each with an input "a" in "in".
std::vector<Command> Writers() {
  return {
      {"create", {"create", "-C", "in", "PACK", "a"}},
      {"update", {"update", "-C", "in", "PACK", "a"}},
      {"remove", {"remove", "PACK", "OLD"}},
  };
}

// A FIFO opened for reading would wait for a writer: a run that hangs is killed.
RunResult RunWriter(const Command& command, const std::string& pack, const fs::path& folder) {
  RunOptions options;
  options.argv = {ZRP_BINARY};
  for (const std::string& argument : command.arguments) {
    options.argv.push_back(argument == "PACK" ? pack : argument);
  }
  options.startFolder = folder.string();
  options.timeoutSeconds = 20;
  return RunProgram(options);
}

RunOptions StartedIn(const fs::path& folder, std::optional<std::string> user = std::nullopt) {
  RunOptions options;
  options.startFolder = folder.string();
  options.user = std::move(user);
  return options;
}

class ZrpPackTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(top_.Path() / "in");
    WriteFile(top_.Path() / "in" / "a", "input a");
  }

  TempFolder top_;
  std::string old_ = PackBuilder{}.Add("OLD", "earlier").Add("KEPT", "kept").Bytes();
};

// nobody plants a link in a sticky world-writable folder; with protected_symlinks the kernel
// refuses to follow it for root, and so does zrp, with the kernel's words.
TEST_F(ZrpPackTarget, LinkTheKernelWillNotFollowIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "the link is planted as nobody";
  const KernelSetting protect("/proc/sys/fs/protected_symlinks", "1");
  const fs::path sticky = top_.Path() / "tmp";
  fs::create_directory(sticky);
  fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
  const uid_t nobody = LookUpUser("nobody").uid;
  for (const Command& command : Writers()) {
    for (const bool dangling : {false, true}) {
      const fs::path victim = top_.Path() / (dangling ? "gone" : "victim");
      if (!dangling) WriteFile(victim, old_);
      fs::create_symlink(victim, sticky / "p.zrp");
      ASSERT_EQ(::lchown((sticky / "p.zrp").c_str(), nobody, static_cast<gid_t>(-1)), 0);
      const RunResult run = RunWriter(command, "tmp/p.zrp", top_.Path());
      const std::string what = std::string(command.name) + (dangling ? ", dangling" : "");
      EXPECT_EQ(run.status, 3) << what;  // the system refuses: no permission
      EXPECT_EQ(run.err, "zrp: tmp/p.zrp: Permission denied\n") << what;
      if (dangling) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << what;
      } else {
        EXPECT_TRUE(ReadFile(victim) == old_) << what;
      }
      EXPECT_TRUE(fs::is_symlink(sticky / "p.zrp")) << what;
      EXPECT_EQ(NamesIn(sticky), std::vector<std::string>{"p.zrp"}) << what;
      fs::remove(sticky / "p.zrp");
      fs::remove(victim);
    }
  }
}

TEST_F(ZrpPackTarget, PackThatIsNotARegularFileIsNeverReplaced) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool needsRoot;
  } kinds[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }, false},
      // /dev/null's numbers under another name: what zrp would do to /dev/null itself.
      {"a device",
       [](const fs::path& at) {
         ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
       },
       true},
  };
  for (const auto& kind : kinds) {
    if (kind.needsRoot && !root) continue;
    for (const Command& command : Writers()) {
      const fs::path pack = top_.Path() / "p.zrp";
      kind.make(pack);
      const RunResult run = RunWriter(command, "p.zrp", top_.Path());
      const std::string what = std::string(kind.what) + ", " + command.name;
      EXPECT_EQ(run.status, 2) << what;
      // create, which is where standard output is wanted, names the way to it.
      const std::string hint =
          command.name == std::string("create") ? "; `-` writes the pack to standard output" : "";
      EXPECT_EQ(run.err, "zrp: p.zrp: is not a regular file" + hint + "\n") << what;
      const fs::file_status status = fs::symlink_status(pack);
      EXPECT_TRUE(fs::is_fifo(status) || fs::is_character_file(status)) << what;
      EXPECT_EQ(NamesIn(top_.Path()), (std::vector<std::string>{"in", "p.zrp"})) << what;
      fs::remove(pack);
    }
  }
}

// What extraction refuses to write over, a rewrite refuses to replace: the pack stays as it is.
TEST_F(ZrpPackTarget, ReadOnlyPackAndPackWithOtherNamesAreRefused) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"a read-only pack",
       [](const fs::path& pack) {
         fs::permissions(pack,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "is read-only"},
      {"a pack with another name",
       [](const fs::path& pack) { fs::create_hard_link(pack, pack.parent_path() / "other.zrp"); },
       "has other names; writing it would change them too"},
  };
  for (const auto& c : cases) {
    for (const Command& command : Writers()) {
      const fs::path pack = top_.Path() / "p.zrp";
      WriteFile(pack, old_);
      c.make(pack);
      const RunResult run = RunWriter(command, "p.zrp", top_.Path());
      const std::string what = std::string(c.what) + ", " + command.name;
      EXPECT_EQ(run.status, 2) << what;
      EXPECT_EQ(run.err, std::string("zrp: p.zrp: ") + c.reason + "\n") << what;
      EXPECT_TRUE(ReadFile(pack) == old_) << what;
      fs::remove(top_.Path() / "other.zrp");
      fs::permissions(pack, fs::perms::owner_write, fs::perm_options::add);
      fs::remove(pack);
    }
  }
}

std::string Attribute(const fs::path& file, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
  return n < 0 ? "none: " + std::to_string(errno) : value.substr(0, static_cast<std::size_t>(n));
}

// An access list as the system stores it: the owner may read and write, nobody and the group read.
std::string AccessList(uid_t nobody) {
  std::string blob;
  const auto put = [&blob](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) blob += static_cast<char>((value >> (8 * i)) & 0xFFU);
  };
  put(2, 4);  // the format's version
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{0x01, 6, ~0U}, {0x02, 4, nobody}, {0x04, 4, ~0U}, {0x10, 4, ~0U}, {0x20, 0, ~0U}};
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return blob;
}

// Root rewrites nobody's pack: it stays nobody's, with its mode, its access list and its
// extended attributes, and nobody can still read it.
TEST_F(ZrpPackTarget, ReplacedPackKeepsItsOwnerItsAccessListAndItsAttributes) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  const User nobody = LookUpUser("nobody");
  fs::permissions(top_.Path(), fs::perms::owner_all | fs::perms::others_exec);
  for (const Command& command : Writers()) {
    const fs::path pack = top_.Path() / "p.zrp";
    WriteFile(pack, old_);
    ASSERT_EQ(::chown(pack.c_str(), nobody.uid, nobody.gid), 0);
    fs::permissions(pack, fs::perms::owner_read | fs::perms::owner_write);
    const std::string list = AccessList(nobody.uid);
    const bool attributes =
        ::setxattr(pack.c_str(), "user.origin", "test", 4, 0) == 0 &&
        ::setxattr(pack.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
    const RunResult run = RunWriter(command, "p.zrp", top_.Path());
    ASSERT_EQ(run.status, 0) << command.name << ": " << run.err;
    EXPECT_FALSE(ReadFile(pack) == old_) << command.name;
    struct stat st {};
    ASSERT_EQ(::stat(pack.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody.uid) << command.name;
    EXPECT_EQ(st.st_gid, nobody.gid) << command.name;
    if (attributes) {
      EXPECT_EQ(Attribute(pack, "user.origin"), "test") << command.name;
      EXPECT_EQ(Attribute(pack, "system.posix_acl_access"), list) << command.name;
    } else {
      EXPECT_EQ(st.st_mode & 07777, 0600U) << command.name;
    }
    const RunResult read = Zrp({"list", "p.zrp"}, StartedIn(top_.Path(), "nobody"));
    EXPECT_EQ(read.status, 0) << command.name << ": " << read.err;
    fs::remove(pack);
  }
}

// Ten updates at once, each of its own file: the pack ends with all ten, and a run that waits
// says so once.
TEST_F(ZrpPackTarget, ConcurrentUpdatesLoseNothing) {
  WriteFile(top_.Path() / "p.zrp", PackBuilder{}.Bytes());
  std::ostringstream script;
  for (const char i : std::string("0123456789")) {
    const std::string n(1, i);
    WriteFile(top_.Path() / ("N" + n + ".TXT"), "file " + n);
    script << "(" << ZRP_BINARY << " update p.zrp N" << n << ".TXT 2>err" << n
           << "; echo $? >status" << n << ") & ";
  }
  script << "wait";
  const RunResult run = Shell(script.str(), top_.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const RunResult list = Zrp({"list", "p.zrp"}, StartedIn(top_.Path()));
  EXPECT_EQ(list.status, 0);
  for (const char i : std::string("0123456789")) {
    const std::string n(1, i);
    EXPECT_NE(list.out.find("N" + n + ".TXT\n"), std::string::npos) << list.out;
    EXPECT_EQ(ReadFile(top_.Path() / ("status" + n)), "0\n") << n;
    const std::string err = ReadFile(top_.Path() / ("err" + n));
    const std::string appended =
        "zrp: p.zrp: appended \"N" + n + ".TXT\": the pack holds no entry of that name\n";
    EXPECT_TRUE(err == appended ||
                err == "zrp: p.zrp: another zrp is rewriting it: waiting until it is done\n" +
                           appended)
        << err;
  }
  EXPECT_NE(list.out.find("10 entries"), std::string::npos) << list.out;
}

// Standard output on a full device: the command fails, naming standard output and the reason.
TEST_F(ZrpPackTarget, EveryPrintingCommandFailsWhenStandardOutputDoes) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(top_.Path() / "p.zrp", old_);
  fs::create_directory(top_.Path() / "out");
  const struct {
    const char* what;
    std::string arguments;
  } cases[] = {
      {"list", "list p.zrp"},
      {"list --json", "list --json p.zrp"},
      {"check", "check p.zrp"},
      {"extract -v", "extract -v -C out p.zrp"},
      {"extract -O", "extract -O p.zrp"},
      {"--help", "--help"},
      {"--version", "--version"},
  };
  for (const auto& c : cases) {
    const RunResult run =
        Shell(std::string(ZRP_BINARY) + " " + c.arguments + " >/dev/full", top_.Path());
    EXPECT_EQ(run.status, 3) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "zrp: standard output: No space left on device\n") << c.what;
  }
}

// The walk stops at the first file more than a pack holds: what comes after it is never
// looked at (here a FIFO, which would be refused in words of its own).
TEST_F(ZrpPackTarget, InputWalkStopsAtTheFileOneMoreThanAPackHolds) {
  const fs::path many = top_.Path() / "many";
  fs::create_directory(many);
  for (int i = 0; i < 129; ++i) {
    std::ostringstream name;
    name << "F" << 100 + i;
    WriteFile(many / name.str(), "x");
  }
  ASSERT_EQ(::mkfifo((many / "Z").c_str(), 0600), 0);
  for (const char* command : {"create", "update"}) {
    WriteFile(top_.Path() / "p.zrp", old_);
    const RunResult run = Zrp({command, "-C", "many", "p.zrp", "."}, StartedIn(top_.Path()));
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.err, std::string("zrp: p.zrp: ") +
                           (command == std::string("create")
                                ? "the inputs are more than the 128 files a pack holds\n"
                                : "it would hold more than the 128 entries a pack holds\n"))
        << command;
    EXPECT_TRUE(ReadFile(top_.Path() / "p.zrp") == old_) << command;
  }
}

}  // namespace
}  // namespace unzrp::testing
