// The POSIX file layer on real files: entry data copied from a pack file into an output file
// reaches the file in whole chunks, wherever the output stands, and a write failure is reported
// whatever became of the pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/file_stream.h"
#include "platform/files/output_folder.h"
#include "tests/pack_builder.h"
#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileLayer, CopyKeepsWholeChunksWhereverTheOutputStands) {
  TempFolder root;
  const std::int64_t size = 150000;
  const std::string data = Content(size, 7);
  const std::string prefix = Content(9478, 8);  // as a pack's header stands before its data
  for (const std::size_t lead : {std::size_t{0}, prefix.size()}) {
    for (const std::size_t available : {0, 4095, 4096, 69631, 69632, 70000, 149999, 150000}) {
      WriteFile(root / "pack", data.substr(0, available) + "");
      const auto pack = OpenForReading(root / "pack");
      const auto folder = OpenOutputFolder(root.Path().string());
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
    auto pack = OpenForReading(root / "pack");
    const auto devices = OpenOutputFolder("/dev");
    ASSERT_TRUE(pack && devices);
    OpenedFile full = devices->OpenForWriting("full", {});
    ASSERT_TRUE(full.file) << full.reason;
    try {
      if (copied) {
        pack->CopyTo(*full.file, 5000);
      } else {
        const std::string bytes = Content(5000, 2);
        full.file->WriteBytes(reinterpret_cast<const std::byte*>(bytes.data()), 5000);
      }
      pack.reset();
      full.file->Close();
      ADD_FAILURE() << "no failure, copied " << copied;
    } catch (const StreamError& failure) {
      EXPECT_STREQ(failure.what(), "Error writing to stream");
    }
  }
}

}  // namespace
}  // namespace unzrp::testing
