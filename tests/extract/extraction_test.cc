// The real program, driven through its console dialogs, on real files.
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "tests/pack_builder.h"
#include "tests/program_runner.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* READ_ERROR = "Error reading from stream";
constexpr const char* WRITE_ERROR = "Error writing to stream";
constexpr const char* FOLDER_TITLE = "Select folder to extract files to...";

class Extraction : public ::testing::Test {
 protected:
  Extraction() { fs::create_directory(out_); }

  // Writes `pack` as the pack file and answers both dialogs with it and the output folder.
  RunResult Extract(const PackBuilder& pack, RunOptions options = {}) {
    pack.WriteTo(packPath_);
    return ExtractFile(packPath_, std::move(options));
  }

  RunResult ExtractFile(const std::string& packPath, RunOptions options = {}) {
    options.input = packPath + "\n" + out_.string() + "\n";
    return RunProgram(options);
  }

  TempFolder root_;
  fs::path out_ = root_.Path() / "out";
  std::string packPath_ = root_ / "test.zrp";
};

void ExpectQuietSuccess(const RunResult& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(Extraction, WritesEveryEntryByteForByte) {
  fs::create_directory(out_ / "SND");
  PackBuilder pack;
  pack.Add("A.TXT", "hello")
      .Add("EMPTY", "")
      .Add("ONE-CHUNK.BIN", Content(4096, 1))
      .Add("CHUNK-AND-A-BYTE.BIN", Content(4097, 2))
      .Add("BIG.BIN", Content(3 * 4096 + 17, 3))
      .Add("CAF\xC9.TXT", "latin-1 name")
      .Add("SND/RAIN.RAW", Content(300, 4))
      .Add("SND\\WIND.RAW", Content(200, 5))
      .Add(std::string(64, 'N'), "a name that fills its field");
  pack.data += "bytes after the last entry are never used";

  ExpectQuietSuccess(Extract(pack));

  EXPECT_EQ(FilesIn(out_), (Files{
                               {"A.TXT", "hello"},
                               {"EMPTY", ""},
                               {"ONE-CHUNK.BIN", Content(4096, 1)},
                               {"CHUNK-AND-A-BYTE.BIN", Content(4097, 2)},
                               {"BIG.BIN", Content(3 * 4096 + 17, 3)},
                               {"CAF\xC3\x89.TXT", "latin-1 name"},
                               {"SND/RAIN.RAW", Content(300, 4)},
                               {"SND/WIND.RAW", Content(200, 5)},
                               {std::string(64, 'N'), "a name that fills its field"},
                           }));
}

TEST_F(Extraction, DataStartsAfterTheHeaderWhateverTheFirstOffsetSays) {
  PackBuilder pack;
  pack.Add("A", "first").Add("B", "second");
  pack.offsets[0] = 0;
  pack.offsets[1] = 5;
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(out_), (Files{{"A", "first"}, {"B", "second"}}));
}

TEST_F(Extraction, SkipsEntriesThatCannotBeCreatedAndPassesTheirBytesOver) {
  fs::create_directory(out_ / "SUB");
  fs::create_directory(out_ / "A-FOLDER");
  PackBuilder pack;
  pack.Add("", "empty name")
      .Add("NOSUCH/FILE", "missing subfolder")
      .Add("../ESCAPED", "parent")
      .Add(R"(SUB\..\..\ESCAPED2)", "parent, written with backslashes")
      .Add("SUB/..", "parent at the end")
      .Add("..", "parent alone")
      .Add("A-FOLDER", "a name the file system refuses for a file")
      .Add("SUB/", "a folder path")
      .Add("KEPT", "its own bytes");

  ExpectQuietSuccess(Extract(pack));

  EXPECT_EQ(FilesIn(root_.Path()),
            (Files{{"out/KEPT", "its own bytes"}, {"test.zrp", pack.Bytes()}}));
}

// A name that ends in a separator, or whose last component is ".", names a folder, which mode
// "wb" cannot open as a file: nothing is made for it, not even a folder, and the next entry still
// gets its own bytes.
TEST_F(Extraction, NameThatNamesAFolderIsSkipped) {
  PackBuilder pack;
  Files expected;
  for (const std::string name : {"A/", "B\\", "C\\.", "D/./", "E//", "q/r/"}) {
    const std::string after = "AFTER-" + name.substr(0, 1);
    pack.Add(name, "bytes of " + name).Add(after, "bytes of " + after);
    expected[after] = "bytes of " + after;
  }
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(out_), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(expected.size()));
}

// Links already in the chosen folder: whatever an entry's name, nothing outside the folder is
// created or changed; a link that stays inside is followed.
TEST_F(Extraction, NeverWritesThroughALinkThatLeadsOutOfTheFolder) {
  const fs::path outside = root_.Path() / "outside";
  fs::create_directories(outside);
  WriteFile(outside / "victim", "keep");
  fs::create_directories(out_ / "sub");
  WriteFile(out_ / "sub" / "old", "old");
  const struct {
    const char* link;
    std::string target;
    const char* entry;
    const char* landsAt;  // beneath the folder, or null when it must be skipped
  } cases[] = {
      {"SND", "../outside", "SND\\escaped.txt", nullptr},
      {"ABS", outside.string(), "ABS/escaped.txt", nullptr},
      {"DANGLING", "../outside/new", "DANGLING", nullptr},
      {"VICTIM", "../outside/victim", "VICTIM", nullptr},
      {"UP", "..", "UP/escaped.txt", nullptr},
      {"INSIDE", "sub", "INSIDE\\in.txt", "sub/in.txt"},
      {"ALIAS", "sub/old", "ALIAS", "sub/old"},
      {"TO-BE", "sub/new", "TO-BE", "sub/new"},  // to no file yet: "wb" makes it
  };
  PackBuilder pack;
  Files expected{{"sub/old", "old"}};
  for (const auto& c : cases) {
    fs::create_symlink(c.target, out_ / c.link);
    pack.Add(c.entry, std::string("bytes of ") + c.entry);
    if (c.landsAt != nullptr) expected[c.landsAt] = std::string("bytes of ") + c.entry;
  }
  pack.Add("AFTER", "after");
  expected["AFTER"] = "after";

  ExpectQuietSuccess(Extract(pack));

  EXPECT_EQ(FilesIn(outside), (Files{{"victim", "keep"}}));
  EXPECT_FALSE(fs::exists(root_.Path() / "escaped.txt"));
  Files inside;
  for (const auto& item : fs::recursive_directory_iterator(out_)) {
    if (!item.is_symlink() && item.is_regular_file()) {
      inside[fs::relative(item.path(), out_).string()] = ReadFile(item.path());
    }
  }
  EXPECT_EQ(inside, expected);
}

TEST_F(Extraction, ZeroOrNegativeSizeGivesAnEmptyFileAndTakesNoBytes) {
  PackBuilder pack;
  pack.Add("ZERO", "").Add("NEGATIVE", "").Add("NEXT", "next data");
  pack.sizes[1] = -5;
  pack.offsets[2] = pack.offsets[1] - 5;
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(out_), (Files{{"ZERO", ""}, {"NEGATIVE", ""}, {"NEXT", "next data"}}));
}

TEST_F(Extraction, OverwritesExistingFilesAndLaterDuplicatesWin) {
  WriteFile(out_ / "OLD", "what was there before, and longer");
  PackBuilder pack;
  pack.Add("OLD", "new").Add("TWICE", "first copy").Add("TWICE", "second");
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(out_), (Files{{"OLD", "new"}, {"TWICE", "second"}}));
}

// A file with another name may be that name's outside the folder: writing it would change that
// file too. It is left as it is, and the entry is skipped.
TEST_F(Extraction, FileWithOtherNamesIsLeftAsItIs) {
  fs::create_directory(root_.Path() / "outside");
  WriteFile(root_.Path() / "outside" / "secret.txt", "secret");
  fs::create_hard_link(root_.Path() / "outside" / "secret.txt", out_ / "README.TXT");
  PackBuilder pack;
  pack.Add("README.TXT", "from the pack").Add("NEXT", "next");
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(root_.Path()), (Files{{"outside/secret.txt", "secret"},
                                          {"out/README.TXT", "secret"},
                                          {"out/NEXT", "next"},
                                          {"test.zrp", pack.Bytes()}}));
}

// Root keeps a file's set-user-ID and set-group-ID bits when it writes the file; they are cleared
// before the file is cut, so that no such program ever holds a pack's bytes.
TEST_F(Extraction, SetUserIdFileLosesTheBitsBeforeItIsWritten) {
  const fs::path tool = out_ / "TOOL";
  WriteFile(tool, "a program");
  ASSERT_EQ(::chmod(tool.c_str(), 06755), 0);
  PackBuilder pack;
  pack.Add("TOOL", "from the pack");
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(ReadFile(tool), "from the pack");
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755U);
}

TEST_F(Extraction, EndsSilentlyBeforeTheFolderPickerUnlessTheHeaderIsConsistent) {
  PackBuilder gap;
  gap.Add("A", "aaaa").Add("B", "bbbb");
  gap.offsets[1] += 1;

  PackBuilder tooMany;  // 129 empty entries whose offsets chain, but no header describes 129
  for (int i = 0; i < 128; ++i) tooMany.Add(std::to_string(i), "");
  tooMany.count = 129;
  tooMany.offsets[128] = tooMany.offsets[127];
  tooMany.nameFields[128] = "129TH";

  PackBuilder countFFFF;
  countFFFF.count = 65535;

  PackBuilder none;  // no entries: the folder is still asked for, and nothing is written

  const struct {
    const char* what;
    const PackBuilder* pack;
    bool asksForFolder;
  } cases[] = {{"gap", &gap, false},
               {"129", &tooMany, false},
               {"65535", &countFFFF, false},
               {"0", &none, true}};
  for (const auto& c : cases) {
    RunOptions options;
    options.terminal = true;
    const RunResult run = Extract(*c.pack, options);
    ExpectQuietSuccess(run);
    EXPECT_EQ(run.terminal.find(FOLDER_TITLE) != std::string::npos, c.asksForFolder) << c.what;
    EXPECT_EQ(FilesIn(out_), Files{}) << c.what;
  }
}

TEST_F(Extraction, PackEndingInsideTheHeaderFailsBeforeTheFolderPicker) {
  const std::string header = PackBuilder{}.Bytes();
  for (const std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{9477}}) {
    WriteFile(packPath_, header.substr(0, length));
    RunOptions options;
    options.terminal = true;
    const RunResult run = ExtractFile(packPath_, options);
    EXPECT_EQ(run.status, 255) << length;
    EXPECT_EQ(run.err, READ_ERROR) << length;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.terminal.find(FOLDER_TITLE), std::string::npos) << length;
  }
  EXPECT_EQ(FilesIn(out_), Files{});
}

TEST_F(Extraction, PackEndingInsideAnEntryKeepsTheWholeChunksBeforeIt) {
  PackBuilder pack;
  pack.Add("E0", Content(10, 0))
      .Add("E1", Content(5000, 1))
      .Add("E2", Content(4096, 2))
      .Add("E3", Content(9000, 3))
      .Add("E4", Content(10, 4));
  std::string bytes = pack.Bytes();
  const std::size_t entry3 = 9478 + 10 + 5000 + 4096;

  const struct {
    std::size_t cut;
    std::string e3;
  } cases[] = {
      {entry3 + 10, ""},                                  // inside the first chunk of E3
      {entry3 + 4096, Content(9000, 3).substr(0, 4096)},  // the second chunk is missing whole
      {entry3 + 8200, Content(9000, 3).substr(0, 8192)},  // inside the last chunk
  };
  for (const auto& c : cases) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    WriteFile(packPath_, bytes.substr(0, c.cut));
    const RunResult run = ExtractFile(packPath_);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, READ_ERROR);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FilesIn(out_), (Files{{"E0", Content(10, 0)},
                                    {"E1", Content(5000, 1)},
                                    {"E2", Content(4096, 2)},
                                    {"E3", c.e3}}))
        << c.cut;
  }
}

// Entry data is written from where the pack was read into, 64 KiB at a time; entries that span
// many reads stay exact, and a cut far into one still keeps the whole chunks before it.
TEST_F(Extraction, EntriesSpanningManyReadsKeepEveryWholeChunkUpToACut) {
  PackBuilder pack;
  pack.Add("E0", Content(10, 0))
      .Add("E1", Content(200000, 1))
      .Add("E2", Content(70001, 2))
      .Add("E3", Content(300000, 3));
  const std::string bytes = pack.Bytes();
  const std::size_t entry3 = 9478 + 10 + 200000 + 70001;
  for (const std::size_t cut :
       {entry3 + 5000, entry3 + 65536 + 100, entry3 + 200003, entry3 + 299999, bytes.size()}) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    WriteFile(packPath_, bytes.substr(0, cut));
    const RunResult run = ExtractFile(packPath_);
    const bool whole = cut == bytes.size();
    EXPECT_EQ(run.status, whole ? 0 : 255) << cut;
    EXPECT_EQ(run.err, whole ? "" : READ_ERROR) << cut;
    EXPECT_EQ(FilesIn(out_), (Files{{"E0", Content(10, 0)},
                                    {"E1", Content(200000, 1)},
                                    {"E2", Content(70001, 2)},
                                    {"E3", Content(300000, 3).substr(
                                               0, whole ? 300000 : (cut - entry3) / 4096 * 4096)}}))
        << cut;
  }
}

TEST_F(Extraction, PackEndingWhileAnEntryIsPassedOverFails) {
  PackBuilder pack;
  pack.Add("FIRST", "complete").Add("NOSUCH/SKIPPED", Content(6000, 1)).Add("LAST", "never");
  const std::string bytes = pack.Bytes();
  WriteFile(packPath_, bytes.substr(0, 9478 + 8 + 5000));
  const RunResult run = ExtractFile(packPath_);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, READ_ERROR);
  EXPECT_EQ(FilesIn(out_), (Files{{"FIRST", "complete"}}));
}

TEST_F(Extraction, PackThatCannotBeOpenedEndsTheRun) {
  // A socket exists and is no folder, so the dialog takes it, but it cannot be opened as a file.
  const std::string socketPath = root_ / "socket";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const RunResult run = bound ? ExtractFile(socketPath) : RunResult{};
  ::close(fd);
  ASSERT_TRUE(bound);
  ExpectQuietSuccess(run);
  EXPECT_EQ(FilesIn(out_), Files{});
}

// Opening the pack itself for writing would cut it to nothing while it is being read.
TEST_F(Extraction, NeverWritesOverThePackItIsReading) {
  PackBuilder pack;
  pack.Add("SELF.ZRP", Content(5000, 1)).Add("LINK", "through a hard link").Add("AFTER", "after");
  const fs::path packInOut = out_ / "SELF.ZRP";
  pack.WriteTo(packInOut.string());
  fs::create_hard_link(packInOut, out_ / "LINK");

  ExpectQuietSuccess(ExtractFile(packInOut.string()));

  EXPECT_EQ(FilesIn(out_),
            (Files{{"SELF.ZRP", pack.Bytes()}, {"LINK", pack.Bytes()}, {"AFTER", "after"}}));
}

// RLIMIT_FSIZE caps every file the program writes; the pack was written before, without it.
TEST_F(Extraction, WriteThatTakesNoByteFails) {
  PackBuilder pack;
  pack.Add("SMALL", Content(1000, 1)).Add("LARGE", Content(200000, 2)).Add("NEVER", "x");
  pack.WriteTo(packPath_);
  for (const long long limit : {1500LL, 65536LL, 150000LL}) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    RunOptions options;
    options.fileSizeLimit = limit;
    const RunResult run = ExtractFile(packPath_, options);
    EXPECT_EQ(run.status, 255) << limit;
    EXPECT_EQ(run.err, WRITE_ERROR) << limit;
    EXPECT_EQ(FilesIn(out_),
              (Files{{"SMALL", Content(1000, 1)},
                     {"LARGE", Content(200000, 2).substr(0, static_cast<std::size_t>(limit))}}))
        << limit;
    EXPECT_EQ(ReadFile(packPath_), pack.Bytes());
  }
}

// A small file reaches the disk only when it is closed; a failure then is still a failure, not
// a cut file behind a run that reports success.
TEST_F(Extraction, WriteFailureWhileClosingFails) {
  PackBuilder pack;
  pack.Add("FIRST", Content(100, 1)).Add("SECOND", Content(200, 2)).Add("NEVER", "x");
  pack.WriteTo(packPath_);
  RunOptions options;
  options.fileSizeLimit = 150;
  const RunResult run = ExtractFile(packPath_, options);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, WRITE_ERROR);
  EXPECT_EQ(FilesIn(out_), (Files{{"FIRST", Content(100, 1)}, {"SECOND", Content(150, 2)}}));
}

// A FIFO under an entry's name is never opened for writing: with a reader that never reads, the
// run would wait for it for ever once the pipe is full. The entry is skipped and its bytes passed
// over. Should that break, the program is killed rather than left to hang the tests.
TEST_F(Extraction, FifoIsNeverWritten) {
  PackBuilder pack;
  pack.Add("STREAM", Content(300000, 1)).Add("NEXT", "next");
  const fs::path fifo = out_ / "STREAM";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  RunResult run;
  ssize_t got = -1;
  if (reader >= 0) {
    RunOptions options;
    options.timeoutSeconds = 30;
    run = Extract(pack, options);
    char byte = 0;
    got = ::read(reader, &byte, 1);  // 0: no writer ever came
    ::close(reader);
  }
  ASSERT_GE(reader, 0);
  ExpectQuietSuccess(run);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(FilesIn(out_), (Files{{"NEXT", "next"}}));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A device node under an entry's name is never opened for writing. This one has /dev/full's
// numbers: written, it would end the run with the write failure.
TEST_F(Extraction, DeviceNodeIsNeverWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  const fs::path node = out_ / "FULL";
  if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device node here: " << std::strerror(errno);
  }
  const int opened = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
  if (opened < 0) GTEST_SKIP() << "this file system opens no device node (nodev)";
  ::close(opened);
  PackBuilder pack;
  pack.Add("FULL", "no room").Add("NEXT", "next");
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(FilesIn(out_), (Files{{"NEXT", "next"}}));
}

// On Linux a backslash is an ordinary character in the chosen folder's name.
TEST_F(Extraction, BackslashInTheFolderIsPartOfItsName) {
  const fs::path odd = root_.Path() / "a\\b";
  fs::create_directories(odd);
  fs::create_directories(root_.Path() / "a" / "b");
  PackBuilder pack;
  pack.Add("X", "x");
  pack.WriteTo(packPath_);
  RunOptions options;
  options.input = packPath_ + "\n" + odd.string() + "\n";
  ExpectQuietSuccess(RunProgram(options));
  EXPECT_EQ(FilesIn(odd), (Files{{"X", "x"}}));
  EXPECT_EQ(FilesIn(root_.Path() / "a"), Files{});
}

// A file without a write permission bit is read-only for everyone: root, who could open it for
// writing all the same, leaves it as every user does. As root the program also runs as an
// ordinary user who owns the folder and the file, as the one who chose that folder would.
TEST_F(Extraction, ReadOnlyFileIsSkipped) {
  std::vector<std::optional<std::string>> users = {std::nullopt};
  if (::geteuid() == 0) users.emplace_back("nobody");
  PackBuilder pack;
  pack.Add("LOCKED", "overwrite?").Add("NEXT", "next");
  pack.WriteTo(packPath_);
  for (const std::optional<std::string>& user : users) {
    fs::remove_all(out_);
    fs::create_directory(out_);
    WriteFile(out_ / "LOCKED", "keep");
    RunOptions options;
    if (user) {
      const User owner = LookUpUser(*user);
      for (const fs::path& path : {out_, out_ / "LOCKED"}) {
        ASSERT_EQ(::chown(path.c_str(), owner.uid, owner.gid), 0) << path;
      }
      options.user = user;
    }
    ASSERT_EQ(::chmod((out_ / "LOCKED").c_str(), 0444), 0);
    const RunResult run = ExtractFile(packPath_, options);
    ExpectQuietSuccess(run);
    EXPECT_EQ(FilesIn(out_), (Files{{"LOCKED", "keep"}, {"NEXT", "next"}})) << user.value_or("");
  }
}

// Makes a file append-only (chattr +a) for as long as it lives, where the file system can.
class AppendOnly {
 public:
  explicit AppendOnly(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    made_ = fd_ >= 0 && SetFlags(FS_APPEND_FL);
  }
  ~AppendOnly() {
    if (made_) SetFlags(0);
    if (fd_ >= 0) ::close(fd_);
  }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  bool Made() const { return made_; }

 private:
  bool SetFlags(int set) const {
    int flags = 0;
    if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = (flags & ~FS_APPEND_FL) | set;
    return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }

  int fd_;
  bool made_ = false;
};

// Whether this system resolves a path beneath a folder itself (openat2, Linux 5.6 and later).
bool SystemResolvesBeneath() {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH;
  const auto fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how));
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// Even root cannot open an append-only file for writing, so that entry is skipped; what it met
// changes nothing for the entries after it, which still go through a link that stays inside the
// folder wherever the system resolves paths beneath a folder.
TEST_F(Extraction, AppendOnlyFileChangesNothingForTheEntriesAfterIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes a file append-only";
  WriteFile(out_ / "LOG", "kept");
  fs::create_directory(out_ / "sub");
  fs::create_directory_symlink("sub", out_ / "INSIDE");
  const AppendOnly appendOnly(out_ / "LOG");
  if (!appendOnly.Made()) GTEST_SKIP() << "this file system has no append-only files";
  PackBuilder pack;
  pack.Add("LOG", "overwrite?").Add("INSIDE\\AFTER.TXT", "through the link");
  ExpectQuietSuccess(Extract(pack));
  EXPECT_EQ(ReadFile(out_ / "LOG"), "kept");
  EXPECT_EQ(fs::exists(out_ / "sub" / "AFTER.TXT"), SystemResolvesBeneath());
}

}  // namespace
}  // namespace unzrp::testing
