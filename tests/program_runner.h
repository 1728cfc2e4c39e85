// Runs a real binary as a user's script would: unzrp with answers piped to its console dialogs,
// or a program given its arguments; standard output and standard error captured, the exit
// status as a shell sees it.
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
  std::optional<long long> fileSizeLimit;   // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  std::optional<std::string> home;          // HOME for the program
  bool terminal = false;                    // standard input is a terminal (a pty)
  bool errorsToTerminal = false;            // and so is standard error
  std::function<void(pid_t)> whileWaiting;  // called while the program waits for input
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::string terminal;  // what the program wrote to its terminal
};

RunResult RunProgram(const RunOptions& options);

// The folder that holds the binary under test.
std::string ProgramFolder();

}  // namespace unzrp::testing
