#include "platform/process/startup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/process/command_line.h"
#include "platform/text/wide_text_windows.h"
#include "tests/pack_builder.h"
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

// Once the program has started, a DLL beside it is not loaded by name: the search is System32
// alone, for unzrp (StartUp) and for zrp (StartCommandLine) alike. Between the two the search is
// put back as Windows has it, which takes the program's folder first: the control.
TEST(WindowsStartUp, DllsBesideTheProgramAreNotLoadedByName) {
  const fs::path before = fs::current_path();
  const std::pair<const char*, void (*)()> starts[] = {
      {"StartUp", [] { StartUp(); }}, {"StartCommandLine", [] { StartCommandLine(0, nullptr); }}};
  for (const auto& [name, start] : starts) {
    ASSERT_NE(::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), 0);
    const HMODULE control = ::LoadLibraryW(L"" UNZRP_PLANTED_LIBRARY);
    EXPECT_NE(control, nullptr) << "the planted DLL is not found even as Windows searches";
    if (control != nullptr) ::FreeLibrary(control);
    start();
    const HMODULE planted = ::LoadLibraryW(L"" UNZRP_PLANTED_LIBRARY);
    EXPECT_EQ(planted, nullptr) << name;
    if (planted != nullptr) ::FreeLibrary(planted);
  }
  fs::current_path(before);
}

// Starts a command detached, with no standard handles at all (as a program started from a
// service or a scheduled task can be).
PROCESS_INFORMATION StartDetached(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and every one of them null
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &process) == 0) {
    ADD_FAILURE() << "cannot start " << Utf8FromWide(command);
  }
  return process;
}

// Its exit status, once it has ended within 30 s; otherwise it is ended and the test fails.
DWORD ExitStatusOf(const PROCESS_INFORMATION& process) {
  const DWORD waited = ::WaitForSingleObject(process.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  return status;
}

std::wstring Quoted(const fs::path& path) {
  return L"\"" + fs::path(path).make_preferred().native() + L"\"";
}

// Started detached, the real program still comes up: its open dialog appears, and cancelling
// it ends the run with status 0.
TEST(WindowsStartUp, ProgramRunsWithoutAStandardError) {
  const PROCESS_INFORMATION process = StartDetached(Quoted(UNZRP_PROGRAM));
  if (process.hProcess == nullptr) return;
  HWND dialog = nullptr;
  for (int tries = 0; tries < 300 && dialog == nullptr; ++tries) {
    dialog = ::FindWindowW(nullptr, L"Open QUARN1.ZRP");
    if (dialog == nullptr) ::Sleep(100);
  }
  EXPECT_NE(dialog, nullptr);
  if (dialog != nullptr) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(ExitStatusOf(process), 0U);
}

#ifdef UNZRP_ZRP_PROGRAM  // built where its libraries are
// So does the command-line tool, which sets its standard output and error up as it starts:
// started detached, it extracts a pack.
TEST(WindowsStartUp, CommandLineToolRunsWithoutStandardStreams) {
  TempFolder folder;
  WriteFile(folder.Path() / "a.zrp", PackBuilder().Add("A.TXT", "the file").Bytes());
  const PROCESS_INFORMATION process =
      StartDetached(Quoted(UNZRP_ZRP_PROGRAM) + L" extract -C " + Quoted(folder.Path()) + L" " +
                    Quoted(folder.Path() / "a.zrp"));
  if (process.hProcess == nullptr) return;
  EXPECT_EQ(ExitStatusOf(process), 0U);
  EXPECT_EQ(ReadFile(folder.Path() / "A.TXT"), "the file");
}
#endif

}  // namespace
}  // namespace unzrp::testing
