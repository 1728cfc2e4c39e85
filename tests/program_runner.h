// Runs a real binary as a user's script would: unzrp with answers piped to its console dialogs,
// or a program given its arguments; standard output and standard error captured, the exit
// status as a shell sees it. The program starts as a shell starts it: every signal at its
// default disposition, none blocked.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace unzrp::testing {

struct RunOptions {
  std::vector<std::string> argv;            // the program and its arguments; empty: unzrp alone
  std::string input;                        // the lines the dialogs read; standard input
  std::string startFolder;                  // where the program is started; "" = here
  std::optional<long long> fileSizeLimit;   // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it
  std::optional<std::string> user;          // run as this user (the tests must be root)
  std::optional<std::string> home;          // HOME for the program
  bool terminal = false;                    // standard input is a terminal (a pty)
  bool errorsToTerminal = false;            // and so is standard error
  std::function<void(pid_t)> whileWaiting;  // called while the program waits for input
  std::optional<int> timeoutSeconds;        // killed (SIGKILL, status 137) if it runs longer
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::string terminal;  // what the program wrote to its terminal
};

RunResult RunProgram(const RunOptions& options);

struct User {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};

// The user of that name in the system's user database; throws when there is none.
User LookUpUser(const std::string& name);

// The folder that holds the binary under test.
std::string ProgramFolder();

}  // namespace unzrp::testing
