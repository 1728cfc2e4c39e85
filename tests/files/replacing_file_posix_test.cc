// The POSIX replacing file with either kind of temporary file, the named one being what a file
// system without unnamed files gets: a signal that asks the program to stop removes it before
// it takes effect, and the earlier file's mode and a target name of any length the system allows
// are kept. The bytes are the same where the system cannot move them through a pipe. Each run is
// a process of its own, which a signal ends. (An ignored signal, as under nohup, is tested through
// zrp itself started by nohup: tests/zrp/zrp_replacing_test.cc.)
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>

#include "platform/files/file_facts.h"
#include "platform/files/replacing_file.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

constexpr TemporaryFile KINDS[] = {TemporaryFile::UNNAMED_WHERE_POSSIBLE, TemporaryFile::NAMED};

enum class Moment { BEFORE_APPEND, BEFORE_REPLACE };

// Writes `target` from `input` in a process of its own, with `signal` (unless 0) raised at
// `moment`, which stops it or, when not `heeded`, changes nothing; the process's status as waitpid
// gives it. A step that goes otherwise ends the child with status 10 or more.
int WriteInAChild(const fs::path& target, const fs::path& input, TemporaryFile kind, int signal,
                  Moment moment, bool heeded) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::optional<FileFacts> facts = ExamineFile(input.string()).facts;
    OpenedReplacement opened = OpenReplacingFile(target.string(), kind);
    if (!facts || !opened.file) ::_exit(10);
    if (signal != 0 && moment == Moment::BEFORE_APPEND) ::raise(signal);
    const bool stopsAppending = heeded && moment == Moment::BEFORE_APPEND;
    const Appended appended =
        opened.file->AppendFile(input.string(), *facts, [](std::int64_t) {}).outcome;
    if (appended != (stopsAppending ? Appended::INTERRUPTED : Appended::WHOLE)) ::_exit(11);
    if (signal != 0 && moment == Moment::BEFORE_REPLACE) ::raise(signal);
    if (!stopsAppending && opened.file->Replace() == heeded) ::_exit(12);
    opened.file.reset();  // a signal held back takes effect here
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(ReplacingFile, StopSignalRemovesTheTemporaryFileFirst) {
  const struct {
    int signal;
    Moment moment;
  } cases[] = {
      {SIGTERM, Moment::BEFORE_APPEND},
      {SIGINT, Moment::BEFORE_REPLACE},
      {SIGHUP, Moment::BEFORE_REPLACE},
  };
  for (const TemporaryFile kind : KINDS) {
    for (const auto& c : cases) {
      TempFolder root;
      WriteFile(root.Path() / "INPUT", Content(300000, 1));
      WriteFile(root.Path() / "OLD.zrp", "earlier");
      const int status = WriteInAChild(root.Path() / "OLD.zrp", root.Path() / "INPUT", kind,
                                       c.signal, c.moment, true);
      const std::string what = std::to_string(static_cast<int>(kind)) + " " +
                               std::to_string(c.signal) + " " +
                               std::to_string(static_cast<int>(c.moment));
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what << ": " << status;
      EXPECT_EQ(ReadFile(root.Path() / "OLD.zrp"), "earlier") << what;
      EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"INPUT", "OLD.zrp"})) << what;
    }
  }
}

TEST(ReplacingFile, EitherKindKeepsTheModeWhateverTheNameLength) {
  for (const TemporaryFile kind : KINDS) {
    for (const std::size_t length : std::initializer_list<std::size_t>{1, 200, 201, 255}) {
      TempFolder root;
      const std::string name(length, 'T');
      const std::string input = Content(70000, 3);
      WriteFile(root.Path() / "INPUT", input);
      WriteFile(root.Path() / name, "earlier");
      fs::permissions(root.Path() / name, fs::perms::owner_read | fs::perms::group_read);
      const int status = WriteInAChild(root.Path() / name, root.Path() / "INPUT", kind, 0,
                                       Moment::BEFORE_REPLACE, false);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << length << ": " << status;
      EXPECT_EQ(ReadFile(root.Path() / name), input) << length;
      EXPECT_EQ(fs::status(root.Path() / name).permissions(),
                fs::perms::owner_read | fs::perms::group_read)
          << length;
      EXPECT_EQ(NamesIn(root.Path()), (std::vector<std::string>{"INPUT", name})) << length;
    }
  }
}

// From here on, splice calls with these flags fail as on a file system that cannot splice: those
// with SPLICE_F_NONBLOCK are the ones from an input, those without into the output.
void RefuseSplice(unsigned flags) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_splice, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[5])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, flags, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    ::_exit(20);
  }
}

TEST(ReplacingFile, SameBytesWhereTheSystemCannotSplice) {
  const struct {
    const char* what;
    std::optional<unsigned> refused;
  } cases[] = {
      {"splicing", std::nullopt},
      {"no splice from an input", SPLICE_F_NONBLOCK},
      {"no splice into the file", 0},
  };
  TempFolder root;
  const std::string a = Content(700001, 4);
  const std::string b = Content(4097, 5);
  const std::string head = Content(9478, 6);
  const std::string middle = Content(100, 7);
  WriteFile(root.Path() / "A", a);
  WriteFile(root.Path() / "B", b);
  for (const auto& c : cases) {
    const fs::path target = root.Path() / "OUT";
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (c.refused) RefuseSplice(*c.refused);
      OpenedReplacement opened = OpenReplacingFile(target.string());
      if (!opened.file) ::_exit(10);
      const auto write = [&](const std::string& bytes) {
        opened.file->Output().WriteBytes(reinterpret_cast<const std::byte*>(bytes.data()),
                                         static_cast<std::int64_t>(bytes.size()));
      };
      const auto append = [&](const char* name) {
        const std::optional<FileFacts> facts = ExamineFile((root.Path() / name).string()).facts;
        return facts &&
               opened.file->AppendFile((root.Path() / name).string(), *facts, [](std::int64_t) {})
                       .outcome == Appended::WHOLE;
      };
      write(head);
      if (!append("A") || !append("B")) ::_exit(11);
      write(middle);
      if (!append("A") || !opened.file->Replace()) ::_exit(12);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
    std::string expected = head;
    for (const std::string* part : {&a, &b, &middle, &a}) expected += *part;
    EXPECT_TRUE(ReadFile(target) == expected) << c.what;
    fs::remove(target);
  }
}

}  // namespace
}  // namespace unzrp::testing
