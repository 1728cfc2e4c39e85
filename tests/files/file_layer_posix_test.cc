// The POSIX file layer on real files: entry data copied from a pack file into an output file
// reaches the file in whole chunks, wherever the output stands, a write failure is reported
// whatever became of the pack, and what is already in the folder is written only if it is a
// regular file of one name that may be written.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/files/file_stream.h"
#include "platform/files/output_file_posix.h"
#include "platform/files/output_folder.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

TEST(FileLayer, CopyKeepsWholeChunksWhereverTheOutputStands) {
  TempFolder root;
  const std::int64_t size = 150000;
  const std::string data = Content(size, 7);
  const std::string prefix = Content(9478, 8);  // as a pack's header stands before its data
  for (const std::size_t lead : {std::size_t{0}, prefix.size()}) {
    for (const std::size_t available :
         std::initializer_list<std::size_t>{0, 4095, 4096, 69631, 69632, 70000, 149999, 150000}) {
      WriteFile(root / "pack", data.substr(0, available) + "");
      const auto pack = OpenForReading(root / "pack").file;
      const auto folder = OpenOutputFolder(root.Path().string()).folder;
      ASSERT_TRUE(pack && folder);
      OpenedFile out = folder->OpenForWriting("out", {});
      ASSERT_TRUE(out.file) << out.reason;
      out.file->WriteBytes(reinterpret_cast<const std::byte*>(prefix.data()),
                           static_cast<std::int64_t>(lead));
      bool failed = false;
      try {
        pack->CopyTo(*out.file, size);
        out.file->Close();
      } catch (const StreamError& failure) {
        EXPECT_STREQ(failure.what(), "Error reading from stream");
        failed = true;
      }
      out.file.reset();
      const std::size_t kept = available >= size ? available : available / 4096 * 4096;
      EXPECT_EQ(failed, available < size) << lead << " " << available;
      EXPECT_EQ(ReadFile(root.Path() / "out"), prefix.substr(0, lead) + data.substr(0, kept))
          << lead << " " << available;
    }
  }
}

// The pack goes first, then the output is closed: a write that fails on the way is still a
// failure, reported by the call that made it.
TEST(FileLayer, WriteFailureIsReportedAfterThePackIsGone) {
  TempFolder root;
  WriteFile(root / "pack", Content(5000, 1));
  for (const bool copied : {true, false}) {
    auto pack = OpenForReading(root / "pack").file;
    ASSERT_TRUE(pack);
    // An output folder never opens a device for writing; the output file itself writes anything.
    const int device = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(device, 0);
    PosixOutputFile full{Descriptor(device)};
    try {
      if (copied) {
        pack->CopyTo(full, 5000);
      } else {
        const std::string bytes = Content(5000, 2);
        full.WriteBytes(reinterpret_cast<const std::byte*>(bytes.data()), 5000);
      }
      pack.reset();
      full.Close();
      ADD_FAILURE() << "no failure, copied " << copied;
    } catch (const StreamError& failure) {
      EXPECT_STREQ(failure.what(), "Error writing to stream");
      EXPECT_EQ(failure.Kind(), StreamFailure::WRITE);
      EXPECT_EQ(failure.Reason(), "No space left on device") << "copied " << copied;
    }
  }
}

// A socket bound to a path, for as long as it lives.
class BoundSocket {
 public:
  explicit BoundSocket(const fs::path& path)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ =
        fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool Bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// What is already in the folder under a path, and why the layer will not write it; nothing of it
// changes. A file that may be written is cut, and keeps the bytes written into it.
TEST(FileLayer, WritesOnlyARegularFileOfOneNameThatMayBeWritten) {
  TempFolder root;
  const fs::path out = root.Path() / "out";
  fs::create_directories(out / "FOLDER");
  WriteFile(root.Path() / "elsewhere", "elsewhere");
  fs::create_hard_link(root.Path() / "elsewhere", out / "HARD");
  ASSERT_EQ(::mkfifo((out / "FIFO").c_str(), 0666), 0);
  const BoundSocket socket(out / "SOCKET");
  ASSERT_TRUE(socket.Bound());
  WriteFile(out / "LOCKED", "locked");
  ASSERT_EQ(::chmod((out / "LOCKED").c_str(), 0444), 0);
  WriteFile(out / "PACK", "the pack");
  WriteFile(out / "OLD", "what was there before");
  const auto pack = OpenForReading(Utf8(out / "PACK")).file;
  const auto folder = OpenOutputFolder(Utf8(out)).folder;
  ASSERT_TRUE(pack && folder);
  const WriteRules rules{.keep = pack->Id()};

  const struct {
    const char* path;
    const char* reason;
    bool folderMissing;
  } cases[] = {
      {"HARD", "has other names; writing it would change them too", false},
      {"FIFO", "is not a regular file", false},
      {"SOCKET", "is not a regular file", false},
      {"FOLDER", "is not a regular file", false},
      {"LOCKED", "is read-only", false},
      {"PACK", "is the pack being read", false},
      {"NEW/", "names a folder, not a file", false},
      {"FOLDER/.", "names a folder, not a file", false},
      {"MISSING/NEW", "No such file or directory", true},
  };
  for (const auto& c : cases) {
    const OpenedFile opened = folder->OpenForWriting(c.path, rules);
    EXPECT_EQ(opened.file, nullptr) << c.path;
    EXPECT_EQ(opened.reason, c.reason) << c.path;
    EXPECT_EQ(opened.refusal == WriteRefusal::FOLDER_MISSING, c.folderMissing) << c.path;
  }
  OpenedFile old = folder->OpenForWriting("OLD", rules);
  ASSERT_TRUE(old.file) << old.reason;
  old.file->WriteBytes(reinterpret_cast<const std::byte*>("new"), 3);
  old.file->Close();

  EXPECT_EQ(FilesIn(root.Path()), (Files{{"elsewhere", "elsewhere"},
                                         {"out/HARD", "elsewhere"},
                                         {"out/LOCKED", "locked"},
                                         {"out/PACK", "the pack"},
                                         {"out/OLD", "new"}}));
  EXPECT_TRUE(fs::is_fifo(out / "FIFO"));
  EXPECT_TRUE(fs::is_empty(out / "FOLDER"));
  EXPECT_FALSE(fs::exists(out / "NEW"));
}

}  // namespace
}  // namespace unzrp::testing
