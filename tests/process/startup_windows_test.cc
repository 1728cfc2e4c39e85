#include "platform/process/startup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  fs::current_path(before);
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(reported), started.Path())) << reported;
  EXPECT_TRUE(fs::equivalent(now, UNZRP_TEST_BINARY_FOLDER)) << now;
}

// Started detached, with no standard handles at all (as a program started from a service or
// a scheduled task can be), the real program still comes up: its open dialog appears, and
// cancelling it ends the run with status 0.
TEST(WindowsStartUp, ProgramRunsWithoutAStandardError) {
  std::wstring command = L"\"" + fs::path(UNZRP_PROGRAM).make_preferred().native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and every one of them null
  PROCESS_INFORMATION process{};
  ASSERT_NE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                             nullptr, nullptr, &startup, &process),
            0);
  HWND dialog = nullptr;
  for (int tries = 0; tries < 300 && dialog == nullptr; ++tries) {
    dialog = ::FindWindowW(nullptr, L"Open QUARN1.ZRP");
    if (dialog == nullptr) ::Sleep(100);
  }
  EXPECT_NE(dialog, nullptr);
  if (dialog != nullptr) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  const DWORD waited = ::WaitForSingleObject(process.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(status, 0U);
}

}  // namespace
}  // namespace unzrp::testing
