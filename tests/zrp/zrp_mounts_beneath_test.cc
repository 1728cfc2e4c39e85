// Extraction into a folder with file systems mounted beneath it, as a chroot or a container's
// root being filled has them, and zrp where /proc is not mounted at all: no file of the kernel's
// own file systems is ever written (here procfs, whose sys/kernel/hostname would rename the
// machine), while an ordinary mount beneath the folder stays a place to write to. Each run is made
// in mount and host-name namespaces of its own (unshare), so that whatever it does changes nothing
// outside it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/pack_builder.h"
#include "tests/temp_folder.h"
#include "tests/zrp/zrp_run.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* KERNEL_FILE_REFUSAL =
    "is on one of the kernel's own file systems (procfs, sysfs or the like), never written";

TEST(ZrpMountsBeneath, NoKernelFileIsWrittenAndOtherMountsStayUsable) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const TempFolder root;
  const fs::path out = root.Path() / "out";
  PackBuilder{}
      .Add(R"(p\sys\kernel\hostname)", "planted")
      .Add(R"(t\WRITTEN)", "bytes")
      .Add(R"(p\self\comm)", "planted")
      .WriteTo(root / "p.zrp");
  const struct {
    const char* what;
    std::string program;  // a shell command
    bool dialogs;         // which reads its answers on standard input
    int status;
    std::string err;
  } cases[] = {
      {"unzrp", UNZRP_BINARY, true, 0, ""},
      {"zrp extract", std::string(ZRP_BINARY) + " extract -C out p.zrp", false, 1,
       std::string("zrp: out/p/sys/kernel/hostname: ") + KERNEL_FILE_REFUSAL +
           "\nzrp: out/p/self/comm: " + KERNEL_FILE_REFUSAL + "\n"},
      {"zrp extract --mkdirs", std::string(ZRP_BINARY) + " extract --mkdirs -C out p.zrp", false, 1,
       std::string("zrp: out/p/sys/kernel/hostname: ") + KERNEL_FILE_REFUSAL +
           "\nzrp: out/p/self/comm: " + KERNEL_FILE_REFUSAL + "\n"},
  };
  for (const auto& c : cases) {
    fs::create_directories(out / "p");
    fs::create_directories(out / "t");
    RunOptions options;
    // The host name and what the ordinary mount holds are read before the namespaces go.
    options.argv = {
        "/usr/bin/unshare",
        "-m",
        "-u",
        "sh",
        "-c",
        "mount -t proc proc out/p && mount -t tmpfs tmpfs out/t && hostname before && " +
            c.program + "; status=$?; hostname >name; cat out/t/WRITTEN >written; exit $status"};
    options.startFolder = root.Path().string();
    if (c.dialogs) options.input = root / "p.zrp" + "\n" + out.string() + "\n";
    const RunResult run = RunProgram(options);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(ReadFile(root.Path() / "name"), "before\n") << c.what;
    EXPECT_EQ(ReadFile(root.Path() / "written"), "bytes") << c.what;
    fs::remove_all(out);
  }
}

// A folder made on a kernel file system is a control too: in a cgroup mount it makes a cgroup of
// the running system, which no mount namespace keeps to itself. --mkdirs makes no folder there
// and skips the entry in the same words as a file there, while it still makes folders elsewhere.
TEST(ZrpMountsBeneath, MakesNoFolderOnAKernelFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const TempFolder root;
  const fs::path out = root.Path() / "out";
  const std::string group = "unzrp-test-" + std::to_string(::getpid());
  PackBuilder{}
      .Add("c\\" + group + "\\F", "planted")
      .Add(R"(t\NEW\WRITTEN)", "bytes")
      .WriteTo(root / "p.zrp");
  fs::create_directories(out / "c");
  fs::create_directories(out / "t");
  RunOptions options;
  // What the mounts hold is read before the namespace goes; a cgroup made despite the rule is
  // removed again, so that a failing run leaves the machine as it was.
  options.argv = {"/usr/bin/unshare", "-m", "sh", "-c",
                  "mount -t cgroup2 none out/c || exit 77; mount -t tmpfs tmpfs out/t && " +
                      std::string(ZRP_BINARY) +
                      " extract --mkdirs -C out p.zrp; status=$?; if test -e out/c/" + group +
                      "; then echo made >made; rmdir out/c/" + group +
                      "; fi; cat out/t/NEW/WRITTEN >written; exit $status"};
  options.startFolder = root.Path().string();
  const RunResult run = RunProgram(options);
  if (run.status == 77) GTEST_SKIP() << "no cgroup2 file system to mount here";
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "zrp: out/c/" + group + "/F: " + KERNEL_FILE_REFUSAL + "\n");
  EXPECT_FALSE(fs::exists(root.Path() / "made"));
  EXPECT_EQ(ReadFile(root.Path() / "written"), "bytes");
}

// Where /proc is not mounted (hidden here by an empty file system over it), an existing file is
// opened again by its name, and every command works as before: extraction over existing files,
// create from inputs, update and remove of a pack.
TEST(ZrpMountsBeneath, WithoutProcEveryCommandStillWorks) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own runtime reads /proc and stops without it";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's own runtime reads /proc and stops without it";
#endif
#endif
  const TempFolder root;
  fs::create_directories(root.Path() / "out");
  fs::create_directories(root.Path() / "in");
  WriteFile(root.Path() / "out" / "A", "an older A");
  WriteFile(root.Path() / "in" / "B", "input B");
  PackBuilder{}.Add("A", "new A").Add("C", "new C").WriteTo(root / "p.zrp");
  const std::string zrp = ZRP_BINARY;
  RunOptions options;
  options.argv = {"/usr/bin/unshare", "-m", "sh", "-c",
                  "mount -t tmpfs tmpfs /proc && test ! -e /proc/self && " + zrp +
                      " extract -C out p.zrp && " + zrp + " update -C in p.zrp B && " + zrp +
                      " remove p.zrp C && " + zrp + " create -C in q.zrp B"};
  options.startFolder = root.Path().string();
  const RunResult run = RunProgram(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "zrp: p.zrp: appended \"B\": the pack holds no entry of that name\n");
  EXPECT_EQ(ReadFile(root.Path() / "out" / "A"), "new A");
  EXPECT_EQ(ReadFile(root.Path() / "out" / "C"), "new C");
  EXPECT_TRUE(ReadFile(root.Path() / "p.zrp") ==
              PackBuilder{}.Add("A", "new A").Add("B", "input B").Bytes());
  EXPECT_TRUE(ReadFile(root.Path() / "q.zrp") == PackBuilder{}.Add("B", "input B").Bytes());
  EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"in", "out", "p.zrp", "q.zrp"}));
}

}  // namespace
}  // namespace unzrp::testing
