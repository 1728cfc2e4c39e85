// Paths opened beneath a folder, by the system's resolution and by the walk used where the
// system has none, on a real folder that holds links.
#include "platform/files/open_beneath_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

// Runs every test twice, once for each Resolution, on a fresh folder tree. The constructor makes
// `out`, the folder under test, beside `outside`, with one link leading to each side of the
// boundary, and opens `out` as the descriptor that both tests wrap in a Beneath. The tests then
// compare the result of each call and look at the disk, since a refused path must leave nothing
// behind either.
class OpenBeneath : public ::testing::TestWithParam<Resolution> {
 protected:
  OpenBeneath() {
    fs::create_directories(out_ / "sub");
    fs::create_directories(root_.Path() / "outside");
    fs::create_symlink("../outside", out_ / "out-link");
    fs::create_symlink("sub", out_ / "in-link");
    folder_ = ::open(out_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  ~OpenBeneath() override { ::close(folder_); }

  // 0 when the file could be created, or the errno that refused it.
  static int Create(const Beneath& beneath, const char* path) {
    const int fd = beneath.Open(path, O_WRONLY | O_CREAT, 0666);
    // errno is taken before any other call can overwrite it.
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }

  // Declared before `out_`, whose initializer calls root_.Path(); swapping the two would read an
  // unconstructed object.
  TempFolder root_;
  fs::path out_ = root_.Path() / "out";
  int folder_ = -1;
};

TEST_P(OpenBeneath, NeverLeavesTheFolder) {
  // The walk refuses a link wherever it leads, so in-link fails with ELOOP although it stays
  // inside. The system's resolution follows in-link and refuses only out-link, as EXDEV.
  const bool walk = GetParam() == Resolution::WALK;
  const struct {
    const char* path;
    int error;
  } cases[] = {
      {"a.txt", 0},
      {"sub/b.txt", 0},
      {"/c.txt", 0},
      {"sub//./d.txt", 0},
      {"in-link/e.txt", walk ? ELOOP : 0},
      {"out-link/f.txt", walk ? ELOOP : EXDEV},
      {"../g.txt", EXDEV},
      {"sub/../../h.txt", EXDEV},
      {"missing/i.txt", ENOENT},
      {"", EISDIR},
      {"/", EISDIR},
      {"j.txt/", EISDIR},
      {"sub/k.txt/.", EISDIR},
      {"sub//", EISDIR},
  };
  Beneath beneath(folder_, GetParam());
  for (const auto& c : cases) EXPECT_EQ(Create(beneath, c.path), c.error) << '"' << c.path << '"';
  EXPECT_EQ(FilesIn(root_.Path() / "outside").size(), 0U);
  EXPECT_FALSE(fs::exists(root_.Path() / "g.txt"));
  EXPECT_FALSE(fs::exists(root_.Path() / "h.txt"));
  // O_CREAT is set even for "j.txt/", so EISDIR alone would not show that no empty file was left.
  EXPECT_FALSE(fs::exists(out_ / "j.txt"));
  EXPECT_FALSE(fs::exists(out_ / "sub" / "k.txt"));
}

TEST_P(OpenBeneath, MakesMissingFoldersBeneathOnly) {
  Beneath beneath(folder_, GetParam());
  // The last component is taken as the file's name, so only `new` and `new/deeper` are made.
  EXPECT_EQ(beneath.MakeParents("new/deeper/file"), 0);
  EXPECT_TRUE(fs::is_directory(out_ / "new" / "deeper"));
  EXPECT_FALSE(fs::exists(out_ / "new" / "deeper" / "file"));
  EXPECT_EQ(beneath.MakeParents("out-link/new/file"), -1);
  EXPECT_EQ(beneath.MakeParents("../new/file"), -1);
  EXPECT_EQ(beneath.MakeParents("q/r/"), -1);  // names a folder: nothing is made for it
  EXPECT_FALSE(fs::exists(out_ / "q"));
  EXPECT_TRUE(fs::is_empty(root_.Path() / "outside"));
  EXPECT_FALSE(fs::exists(root_.Path() / "new"));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, OpenBeneath,
                         ::testing::Values(Resolution::SYSTEM, Resolution::WALK),
                         [](const auto& test) {
                           return test.param == Resolution::SYSTEM ? "System" : "Walk";
                         });

}  // namespace
}  // namespace unzrp::testing
