/*
 * Checks that StartUp reports the folder the process was started in and moves the working
 * directory to the test binary's own folder.
 */
#include "platform/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/temp_folder.h"

namespace unzrp::testing {
namespace {

namespace fs = std::filesystem;

TEST(WindowsStartUp, WorkingDirectoryBecomesTheProgramsFolder) {
  TempFolder started;
  const fs::path before = fs::current_path();
  fs::current_path(started.Path());
  const std::string reported = StartUp();
  const fs::path now = fs::current_path();
  // Put back so that later tests start where this one did.
  fs::current_path(before);
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(reported), started.Path())) << reported;
  EXPECT_TRUE(fs::equivalent(now, UNZRP_TEST_BINARY_FOLDER)) << now;
}

}  // namespace
}  // namespace unzrp::testing
